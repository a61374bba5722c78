// Captures message boxes in tests: records each report and answers with a chosen button.
#pragma once

#include <string>
#include <vector>

#include "tesk/core/Debug.h"

struct BoxRecord
{
    // Owned copies, so a record outlives the pointers passed to the hook.
    std::string text;
    std::string caption;
    unsigned type;
};

// The answer and the records are static, so use one instance at a time: constructing another
// clears the records and replaces the answer.
class CapturedBoxes
{
public:
    explicit CapturedBoxes(int answer, bool developer = true)
        : mSavedDeveloper(tesk::gDeveloperMode)
    {
        sAnswer = answer;
        sBoxes.clear();
        tesk::gDeveloperMode = developer ? 1 : 0;
        mPrevious = tesk::SetMessageBoxHook(&Record);
    }
    // Puts back the hook and developer mode found at construction, even when a test returns early.
    ~CapturedBoxes()
    {
        tesk::SetMessageBoxHook(mPrevious);
        tesk::gDeveloperMode = mSavedDeveloper;
    }
    const std::vector<BoxRecord>& Boxes() const { return sBoxes; }

private:
    // Static, because the hook is a plain function without an object.
    static int Record(const char* text, const char* caption, unsigned type)
    {
        sBoxes.push_back({text, caption, type});
        return sAnswer;
    }

    static inline std::vector<BoxRecord> sBoxes;
    static inline int sAnswer = 0;
    tesk::MessageBoxHook mPrevious;
    unsigned char mSavedDeveloper;
};
