/*
 * Host-side VST3 objects handed to the plug-in: an attribute list that keeps integers, floats,
 * strings and binaries in separate maps keyed by id; a host application that creates messages and
 * attribute lists; a component handler that records edits and restart requests under a mutex;
 * per-parameter queues of sorted points gathered by ParameterChanges for a process call; and a
 * seekable in-memory byte stream for saved state.
 */
#include "HostObjects.h"

#include <algorithm>
#include <cstring>

#include "Strings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vst3host {

// --- HostAttributeList ---

tresult HostAttributeList::setInt(AttrID id, int64 value) {
  // A null id is refused on set, and on get it simply finds nothing, so kResultFalse is returned
  // rather than an error.
  if (!id)
    return kInvalidArgument;
  // Setting an existing id replaces its value.
  mInts[id] = value;
  return kResultOk;
}

tresult HostAttributeList::getInt(AttrID id, int64& value) {
  const auto it = id ? mInts.find(id) : mInts.end();
  if (it == mInts.end())
    return kResultFalse;
  value = it->second;
  return kResultOk;
}

tresult HostAttributeList::setFloat(AttrID id, double value) {
  if (!id)
    return kInvalidArgument;
  mFloats[id] = value;
  return kResultOk;
}

tresult HostAttributeList::getFloat(AttrID id, double& value) {
  const auto it = id ? mFloats.find(id) : mFloats.end();
  if (it == mFloats.end())
    return kResultFalse;
  value = it->second;
  return kResultOk;
}

tresult HostAttributeList::setString(AttrID id, const TChar* string) {
  if (!id || !string)
    return kInvalidArgument;
  mStrings[id] = string;
  return kResultOk;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
  const auto it = id ? mStrings.find(id) : mStrings.end();
  if (it == mStrings.end() || !string)
    return kResultFalse;
  // Capacity is counted in TChars with one slot kept for the terminator: 16 bytes of 2-byte TChars
  // allow 7 characters plus 0, and longer strings are cut.
  const size_t capacity = sizeInBytes / sizeof(TChar);
  if (capacity == 0)
    return kInvalidArgument;
  const size_t n = std::min(capacity - 1, it->second.size());
  std::copy_n(it->second.data(), n, string);
  string[n] = 0;
  return kResultOk;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  // An empty binary with null data is allowed and stored as an empty entry.
  if (!id || (!data && sizeInBytes > 0))
    return kInvalidArgument;
  const auto* bytes = static_cast<const char*>(data);
  mBinaries[id].assign(bytes, bytes + sizeInBytes);
  return kResultOk;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  const auto it = id ? mBinaries.find(id) : mBinaries.end();
  if (it == mBinaries.end())
    return kResultFalse;
  // The pointer points into the list's own storage, so it holds only while that entry is left
  // unchanged.
  data = it->second.data();
  sizeInBytes = static_cast<uint32>(it->second.size());
  return kResultOk;
}

// --- HostApplication ---

tresult HostApplication::getName(String128 name) {
  if (!name)
    return kInvalidArgument;
  toUtf16(mName, name, 128);
  return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID queried, void** obj) {
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  // Only messages and attribute lists are created, and only when the requested interface is the
  // class itself; the detached reference belongs to the caller.
  if (iidEqual(cid, IMessage::iid) && iidEqual(queried, IMessage::iid)) {
    *obj = static_cast<IMessage*>(HostMessage::make().detach());
    return kResultOk;
  }
  if (iidEqual(cid, IAttributeList::iid) && iidEqual(queried, IAttributeList::iid)) {
    *obj = static_cast<IAttributeList*>(HostAttributeList::make().detach());
    return kResultOk;
  }
  return kNoInterface;
}

// --- ComponentHandler ---

tresult ComponentHandler::beginEdit(ParamID id) {
  std::lock_guard<std::mutex> lock(mMutex);
  // Edits are kept in call order, with a value only for Perform; the mutex serialises calls from
  // any thread against the readers below.
  mEdits.push_back({EditKind::Begin, id, 0.0});
  return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue value) {
  std::lock_guard<std::mutex> lock(mMutex);
  mEdits.push_back({EditKind::Perform, id, value});
  return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id) {
  std::lock_guard<std::mutex> lock(mMutex);
  mEdits.push_back({EditKind::End, id, 0.0});
  return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags) {
  std::lock_guard<std::mutex> lock(mMutex);
  // Flags are ORed together until takeRestartFlags reads and clears them, while every request also
  // stays in mRestarts in order.
  mPendingFlags |= flags;
  mRestarts.push_back(flags);
  return kResultOk;
}

int32 ComponentHandler::takeRestartFlags() {
  std::lock_guard<std::mutex> lock(mMutex);
  return std::exchange(mPendingFlags, 0);
}

std::vector<int32> ComponentHandler::restartRequests() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRestarts;
}

std::vector<ComponentHandler::Edit> ComponentHandler::edits() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mEdits;
}

// Clearing resets the pending flags, restart requests and edits together.
void ComponentHandler::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mPendingFlags = 0;
  mRestarts.clear();
  mEdits.clear();
}

// --- ParamValueQueue ---

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (index < 0 || index >= static_cast<int32>(mPoints.size()))
    return kInvalidArgument;
  sampleOffset = mPoints[static_cast<size_t>(index)].first;
  value = mPoints[static_cast<size_t>(index)].second;
  return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  if (sampleOffset < 0)
    return kInvalidArgument;
  // Points stay sorted by offset, and a second point at the same offset replaces its value: with
  // points at 0 and 256, adding 128 inserts at index 1.
  auto it =
      std::lower_bound(mPoints.begin(), mPoints.end(), sampleOffset, [](const auto& point, int32 offset) {
        return point.first < offset;
      });
  if (it != mPoints.end() && it->first == sampleOffset)
    it->second = value;
  else
    it = mPoints.insert(it, {sampleOffset, value});
  index = static_cast<int32>(it - mPoints.begin());
  return kResultOk;
}

// --- ParameterChanges ---

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
  // Only the first mUsed queues count; those past it are spare.
  if (index < 0 || index >= mUsed)
    return nullptr;
  return mQueues[static_cast<size_t>(index)].get();
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // A queue already used for this id is returned with its index; otherwise the next slot is taken,
  // resetting a spare queue to the new id or appending one when none are spare.
  for (int32 i = 0; i < mUsed; ++i)
    if (mQueues[static_cast<size_t>(i)]->getParameterId() == id) {
      index = i;
      return mQueues[static_cast<size_t>(i)].get();
    }
  if (mUsed == static_cast<int32>(mQueues.size()))
    mQueues.push_back(ParamValueQueue::make(id));
  else
    mQueues[static_cast<size_t>(mUsed)]->reset(id);
  index = mUsed++;
  return mQueues[static_cast<size_t>(index)].get();
}

void ParameterChanges::add(ParamID id, int32 sampleOffset, double value) {
  int32 index = 0, pointIndex = 0;
  addParameterData(id, index)->addPoint(sampleOffset, value, pointIndex);
}

// --- MemoryStream ---

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead)
    *numBytesRead = 0;
  if (numBytes < 0 || (!buffer && numBytes > 0))
    return kInvalidArgument;
  // Reading past the end gives kResultOk with fewer bytes: 10 bytes at position 8, asking for 4,
  // gives 2.
  const int64 available = std::max<int64>(0, static_cast<int64>(mBytes.size()) - mPosition);
  const int32 n = static_cast<int32>(std::min<int64>(numBytes, available));
  if (n > 0)
    std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(n));
  mPosition += n;
  if (numBytesRead)
    *numBytesRead = n;
  return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten)
    *numBytesWritten = 0;
  // A read-only stream refuses writes with kResultFalse and leaves the position unchanged.
  if (mReadOnly)
    return kResultFalse;
  if (numBytes < 0 || (!buffer && numBytes > 0))
    return kInvalidArgument;
  // A write past the end grows the buffer, while one inside it overwrites in place; the position
  // moves to the end of the written bytes.
  const size_t end = static_cast<size_t>(mPosition) + static_cast<size_t>(numBytes);
  if (end > mBytes.size())
    mBytes.resize(end);
  if (numBytes > 0)
    std::memcpy(mBytes.data() + mPosition, buffer, static_cast<size_t>(numBytes));
  mPosition = static_cast<int64>(end);
  if (numBytesWritten)
    *numBytesWritten = numBytes;
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 target = 0;
  switch (mode) {
  case IBStream::kIBSeekSet:
    target = pos;
    break;
  case IBStream::kIBSeekCur:
    target = mPosition + pos;
    break;
  case IBStream::kIBSeekEnd:
    target = static_cast<int64>(mBytes.size()) + pos;
    break;
  default:
    return kInvalidArgument;
  }
  // Targets outside 0..size are refused and the position stays, so seeking never moves past the
  // end.
  if (target < 0 || target > static_cast<int64>(mBytes.size()))
    return kInvalidArgument;
  mPosition = target;
  if (result)
    *result = mPosition;
  return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
  if (!pos)
    return kInvalidArgument;
  *pos = mPosition;
  return kResultOk;
}

} // namespace vst3host
