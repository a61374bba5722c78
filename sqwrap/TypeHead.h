// The list head of one bound native type: its class infos, one per VM.
#pragma once

namespace Sqwrap {

class ClassInfo;

struct TypeHead
{
    ClassInfo* first = nullptr;
};

template <class T>
TypeHead& TypeHeadOf()
{
    static TypeHead head;
    return head;
}

} // namespace Sqwrap
