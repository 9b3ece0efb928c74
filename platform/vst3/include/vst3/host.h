// Host-side interfaces that a plug-in may receive, and the messaging ones.
#pragma once

#include "vst3/types.h"

namespace Steinberg {
namespace Vst {

// A keyed store of integers, floats, strings and binary blobs, where each key is an AttrID C
// string.
class IAttributeList : public FUnknown {
public:
  using AttrID = const char*;

  virtual tresult setInt(AttrID id, int64 value) = 0;
  virtual tresult getInt(AttrID id, int64& value) = 0;
  virtual tresult setFloat(AttrID id, double value) = 0;
  virtual tresult getFloat(AttrID id, double& value) = 0;
  virtual tresult setString(AttrID id, const TChar* string) = 0;
  // sizeInBytes is the capacity of string in bytes, not in characters.
  virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
  // data and sizeInBytes are filled through references, so the caller receives an address and a
  // length rather than a buffer it supplied.
  virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

  static constexpr TUID iid = VST3_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

// A message is an id string plus an attribute list. Because getAttributes does not add a
// reference, the caller must not release the list it returns.
class IMessage : public FUnknown {
public:
  virtual FIDString getMessageID() = 0;
  virtual void setMessageID(FIDString id) = 0;
  // Not add-ref'd.
  virtual IAttributeList* getAttributes() = 0;

  static constexpr TUID iid = VST3_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

// Two points are joined with connect, after which notify passes an IMessage to the other side;
// disconnect ends the pairing.
class IConnectionPoint : public FUnknown {
public:
  virtual tresult connect(IConnectionPoint* other) = 0;
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  virtual tresult notify(IMessage* message) = 0;

  static constexpr TUID iid = VST3_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

class IHostApplication : public FUnknown {
public:
  virtual tresult getName(String128 name) = 0;
  // For IMessage or IAttributeList pass that interface's id as cid and iid.
  virtual tresult createInstance(TUID cid, TUID queried, void** obj) = 0;

  static constexpr TUID iid = VST3_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

namespace ChannelContext {

// It receives the host's channel context as an IAttributeList.
class IInfoListener : public FUnknown {
public:
  virtual tresult setChannelContextInfos(IAttributeList* list) = 0;

  static constexpr TUID iid = VST3_IID(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
};

} // namespace ChannelContext

} // namespace Vst
} // namespace Steinberg
