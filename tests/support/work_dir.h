// A private working directory for one test, optionally holding a copy of the
// sample CUSTOMER table; the previous directory comes back afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

class WorkDir {
public:
    explicit WorkDir(bool withTable) {
        previous_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "test_work.XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        if (withTable) {
            fs::copy_file(fs::path(SAMPLE_DATA_DIR) / "CUSTOMER.dbf", dir_ / "CUSTOMER.dbf");
            fs::copy_file(fs::path(SAMPLE_DATA_DIR) / "CUSTOMER.dbt", dir_ / "CUSTOMER.dbt");
        }
        fs::current_path(dir_);
    }
    ~WorkDir() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const fs::path& path() const { return dir_; }

private:
    fs::path previous_;
    fs::path dir_;
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
