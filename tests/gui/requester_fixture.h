// A toolkit test whose file requesters start in a folder tree of its own; the working directory,
// which the requesters leave where the user ended, is put back afterwards.
#pragma once

#include <string>

#include "folder_tree.h"
#include "gui_fixture.h"
#include "kit/stream.h"
#include "orbel/file_requester.h"

namespace orbel_test {

class RequesterTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        working_dir_ = kit::current_dir();
        orbel::requester_memory() = {tree.path(), ".*"};
    }
    void TearDown() override {
        kit::change_dir(working_dir_);
        GuiTest::TearDown();
    }

    FolderTree tree;

private:
    std::string working_dir_;
};

}  // namespace orbel_test
