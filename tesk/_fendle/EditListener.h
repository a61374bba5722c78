// Fendle::EditListener: what an edit field asks of its owner (keys, characters, texts) and tells it (Enter).
#pragma once

#include <cstdint>

#include "tesk/core/nstd_string.h"

namespace Fendle {

class EditListener {
public:
    virtual ~EditListener() = default;

    // Enter was pressed in the field.
    virtual void EditTextEntered(int id, const nstd::string& text) {}
    virtual bool IsKeyAllowed(int id, int key) { return true; }
    virtual bool IsCharAllowed(int id, uint32_t character) { return true; }
    // May the text become the field's text.
    virtual bool IsTextAllowed(int id, const nstd::string& text) { return true; }
};

} // namespace Fendle
