// Userdata: a block of memory owned by the VM, with a delegate, a type tag and a release hook.
#pragma once
#include "sqtable.h"

struct SQUserData : SQDelegable {
  SQInteger _size = 0;
  SQRELEASEHOOK _hook = nullptr;
  SQUserPointer _typetag = nullptr;
  SQUserPointer Data() { return (SQUserPointer)(this + 1); }
  static SQUserData *Create(SQSharedState *ss, SQInteger size);
  void Release() override;
  void Mark(SQCollectable **worklist) override { MarkDelegate(worklist); }
  void Finalize() override { FinalizeDelegate(); }
  SQObjectType GetType() override { return OT_USERDATA; }
};
