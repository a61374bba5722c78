// A fixture over the test's own data folders that collects every content report told while a
// test runs, each test starting with none told.
#pragma once

#include <string>
#include <vector>

#include "core/VfsFixture.h"
#include "tesk/core/ContentErrors.h"

namespace ovektest {

class ContentReportsTest : public vfstest::VfsTest
{
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = tesk::SetContentErrorHook(&Collect);
        Reports().clear();
        tesk::ForgetNamesTold();
    }
    void TearDown() override
    {
        tesk::SetContentErrorHook(mPrevious);
        VfsTest::TearDown();
    }
    // The reports told since the test began, in order.
    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }

private:
    static void Collect(const char* text) { Reports().emplace_back(text); }
    tesk::ContentErrorHook mPrevious = nullptr;
};

} // namespace ovektest
