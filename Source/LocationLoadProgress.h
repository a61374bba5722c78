// LocationLoadProgress: the record that the location-loading thread and the screens share.
#pragma once

#include "tesk/core/nstd_string.h"

#include <atomic>
#include <mutex>
#include <string>

// The builder adds to total before a step and to done after it, and returns early once it
// sees stop; the screens read done and total, and the text under its lock.
struct LocationLoadProgress {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> stop{true};

    void SetText(const nstd::string& text)
    {
        std::lock_guard<std::mutex> lock(mTextLock);
        mText = text.c_str();  // a plain copy: no shared representation crosses threads
    }
    nstd::string GetText() const
    {
        std::lock_guard<std::mutex> lock(mTextLock);
        return nstd::string(mText.c_str());
    }

private:
    mutable std::mutex mTextLock;
    std::string mText;
};
