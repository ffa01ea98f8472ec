// The program's own call stack, for error reports: each procedure that wants
// to appear in a report opens a frame for its duration.
//
//     void BRWME(...) { kit::CallFrame frame("BRWME"); ... }
//
// Header-only, so any library (the table layer too) may open frames without
// linking anything more. One thread: the GUI thread.
#pragma once

#include <string>
#include <vector>

namespace kit {

namespace detail {
// Names are string literals of the callers: pointers are enough.
inline std::vector<const char*>& CallFrames() {
    static std::vector<const char*> frames;
    return frames;
}
}  // namespace detail

class CallFrame {
public:
    explicit CallFrame(const char* cName) { detail::CallFrames().push_back(cName); }
    ~CallFrame() { detail::CallFrames().pop_back(); }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
};

// The names of the open frames, innermost first.
inline std::vector<std::string> CallStack() {
    const auto& frames = detail::CallFrames();
    return {frames.rbegin(), frames.rend()};
}

}  // namespace kit
