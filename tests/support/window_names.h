// Test support: names for the windows of a tree, so that the order of the
// moves and the windows that got a size message read as names; and the demo
// tree with stand-in contents, named.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo_window/demo_tree.h"
#include "kit/core/window.h"
#include "layout_engine/layout.h"
#include "tests/support/model_windows.h"

namespace testsupport {

// The names of the contents of the demo tree's leaves, by leaf.
inline const std::map<std::string, std::string>& DemoContentNames() {
    static const std::map<std::string, std::string> names = {
        {"H1", "title"}, {"H1_1", "folder1"}, {"H1_2", "browse1"}, {"H2_1", "browse2"}, {"H2_2", "folder2"}};
    return names;
}

class WindowNames {
public:
    kit::TWindow* Name(kit::TWindow* w, const std::string& name) {
        names_[w] = name;
        byName_[name] = w;
        return w;
    }
    kit::TWindow* operator()(const std::string& name) const { return byName_.at(name); }
    bool Has(const std::string& name) const { return byName_.count(name) > 0; }
    // A window without a name reads "?".
    std::string Of(const kit::TWindow* w) const {
        const auto it = names_.find(w);
        return it == names_.end() ? "?" : it->second;
    }
    const std::map<std::string, kit::TWindow*>& ByName() const { return byName_; }

    // The moved windows, in the order of their moves.
    std::vector<std::string> Moved(const std::vector<Placement>& placements) const {
        std::vector<std::string> out;
        for (const Placement& p : placements) out.push_back(Of(p.window));
        return out;
    }
    // The windows that got a size message, once per message.
    std::multiset<std::string> Resized(const SizeMessageLog& log) const {
        std::multiset<std::string> out;
        for (const kit::TWindow* w : log.received) out.insert(Of(w));
        return out;
    }
    // Has log count the size messages of every named window.
    void WatchAll(SizeMessageLog& log) const {
        for (const auto& [w, name] : names_) log.Watch(const_cast<kit::TWindow*>(w));
    }

    // Names a demo tree built on main: "main", "root", "H1", "H2", "row1",
    // "row2", the leaves by their keys, and the leaves' contents, where there
    // are any, "title", "folder1", "browse1", "browse2", "folder2".
    void NameDemoTree(kit::TWindow* main, const DemoLayouts& layouts) {
        Name(main, "main");
        for (const auto& [key, layout] : layouts) Name(layout, key == "MAIN" ? "root" : key);
        Name(layouts.at("H2")->aVLayout.at(0), "row1");
        Name(layouts.at("H2")->aVLayout.at(1), "row2");
        for (const auto& [leaf, content] : DemoContentNames())
            if (kit::TWindow* c = layouts.at(leaf)->oClient) Name(c, content);
    }

private:
    std::map<const kit::TWindow*, std::string> names_;
    std::map<std::string, kit::TWindow*> byName_;
};

// Plain panels in the leaves of the demo tree, at the rectangles the real
// controls are created with: the title's, the folders' and the browses'.
inline DemoLeafFillers StandInDemoContents() {
    DemoLeafFillers fill;
    fill.title = [](layout::TLayout* leaf) { leaf->oClient = MakeContent(leaf, {-2, -2, 63, 463}); };
    fill.folder = [](layout::TLayout* leaf) { leaf->oClient = MakeContent(leaf, {0, 0, 190, 120}); };
    fill.browse = [](layout::TLayout* leaf, const std::string&) {
        leaf->oClient = MakeContent(leaf, {10, 10, 300, 200});
    };
    return fill;
}

}  // namespace testsupport
