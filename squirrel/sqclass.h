// Classes and instances: members, methods, statics, attributes, metamethods, type tags.
#pragma once
#include "sqalloc.h"
#include "sqtable.h"
#include <vector>

enum SQMetaMethod {
  MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_UNM, MT_MODULO, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI,
  MT_CMP, MT_CALL, MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED,
  MT_LAST
};

struct SQClassMember {
  SQObjectPtr val;
  SQObjectPtr attrs;
};

// How a name is stored in a class's member table: index << 2 | kind.
enum { MEMBER_FIELD = 0, MEMBER_METHOD = 1 };
inline SQInteger MemberEncode(SQInteger idx, SQInteger kind) { return (idx << 2) | kind; }
inline SQInteger MemberIndex(SQInteger enc) { return enc >> 2; }
inline SQInteger MemberKind(SQInteger enc) { return enc & 3; }

struct SQInstance;

struct SQClass : SQCollectable {
  SQClass *_base = nullptr;
  SQTable *_members = nullptr;
  SQCountedVector<SQClassMember> _defaultvalues;  // instance fields
  SQCountedVector<SQClassMember> _methods;        // methods and statics
  SQObjectPtr _metamethods[MT_LAST];
  SQObjectPtr _attributes;
  SQObjectPtr _constructor;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _udsize = 0;
  // Names this class's current member encodings: a new number, unique in the state, whenever a
  // name gains or changes its encoding, so that code may cache a name's encoding per layout.
  uint64_t _layout = 0;
  bool _locked = false;  // an instance exists: fields can no longer be added
  explicit SQClass(SQSharedState *ss)
      : _defaultvalues(SQStateAllocator<SQClassMember>(ss)), _methods(SQStateAllocator<SQClassMember>(ss)) {}
  static SQClass *Create(SQSharedState *ss, SQClass *base);
  static void Inherit(SQSharedState *ss, SQClass *c, SQClass *base);
  bool NewSlot(SQSharedState *ss, const SQObject &key, const SQObject &val, bool isstatic);
  bool Get(const SQObject &key, SQObjectPtr &val);
  bool SetAttributes(const SQObject &key, const SQObject &val);
  bool GetAttributes(const SQObject &key, SQObjectPtr &outval);
  SQInstance *CreateInstance();
  SQInteger Next(SQInteger it, SQObjectPtr &outkey, SQObjectPtr &outval);
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_CLASS; }
  ~SQClass();
};

// The field values of an instance: a fixed run of slots stored right after the instance itself.
struct SQFieldValues {
  SQObjectPtr *_p = nullptr;
  size_t _n = 0;
  SQObjectPtr &operator[](size_t i) { return _p[i]; }
  const SQObjectPtr &operator[](size_t i) const { return _p[i]; }
  size_t size() const { return _n; }
  SQObjectPtr *begin() { return _p; }
  SQObjectPtr *end() { return _p + _n; }
};

// One allocation holds the instance, its field values and its native buffer (class udsize),
// in that order; the header is kept small, as scripts make instances by the million.
struct SQInstance : SQDelegable {
  SQClass *_class = nullptr;
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  uint32_t _nvalues = 0;
  uint32_t _memsize = 0;  // size of the native buffer
  // Largest native buffer a class may give its instances.
  static constexpr SQInteger kMaxUdSize = 0x7fffffff;
  SQFieldValues Values() { return SQFieldValues{reinterpret_cast<SQObjectPtr *>(this + 1), _nvalues}; }
  unsigned char *UdBuffer() {
    return _memsize ? reinterpret_cast<unsigned char *>(reinterpret_cast<SQObjectPtr *>(this + 1) + _nvalues) : nullptr;
  }
  size_t AllocSize() const { return sizeof(SQInstance) + _nvalues * sizeof(SQObjectPtr) + _memsize; }
  static SQInstance *Create(SQSharedState *ss, SQClass *c);
  SQInstance *Clone(SQSharedState *ss);
  bool Get(const SQObject &key, SQObjectPtr &val);
  bool Set(const SQObject &key, const SQObject &val);
  bool InstanceOf(SQClass *c) const;
  const SQObjectPtr &GetMetaMethod(SQMetaMethod m) const { return _class->_metamethods[m]; }
  // Runs the release hook once, with the native pointer and its buffer size.
  void RunReleaseHook();
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_INSTANCE; }
  ~SQInstance();
};
