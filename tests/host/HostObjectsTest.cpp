/*
 * Checks the host-side VST3 objects on their own, with no plug-in loaded: reference counting and
 * interface queries, parameter value queues and the change list that reuses them, the in-memory
 * byte stream, the host application with its messages and attribute lists, the component handler
 * that records what a plug-in asks for, and the string and ID conversions. Each object comes from
 * its static make factory, and the reference counts asserted below are relative to the one
 * reference that factory returns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vst3host/HostObjects.h"
#include "vst3host/Strings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace vst3host;

TEST(HostObjects, QueryInterfaceAnswersItsOwnAndFUnknownOnly) {
  auto stream = MemoryStream::make();
  // obj starts non-null so the test can see a failed query write null into it.
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(stream->queryInterface(IBStream::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<IBStream*>(stream.get()));
  // A successful query adds a reference, so releasing it brings the count back to the one held by
  // stream.
  EXPECT_EQ(stream->release(), 1u); // the query's reference
  EXPECT_EQ(stream->queryInterface(FUnknown::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<FUnknown*>(stream.get()));
  stream->release();
  obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(stream->queryInterface(IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // addRef then release return 2 then 1, which shows that none of the queries leaked a reference.
  EXPECT_EQ(stream->addRef(), 2u);
  EXPECT_EQ(stream->release(), 1u);
}

TEST(HostObjects, ParamValueQueueKeepsPointsInOffsetOrder) {
  auto queue = ParamValueQueue::make(7);
  int32 index = -1;
  // Points are kept sorted by offset, and index reports where each point landed. Offset 10 goes in
  // before 100 at index 0. A second point at 100 replaces the first rather than adding one, and it
  // now sits at index 1.
  EXPECT_EQ(queue->addPoint(100, 0.5, index), kResultOk);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(queue->addPoint(10, 0.1, index), kResultOk);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(queue->addPoint(100, 0.7, index), kResultOk); // replaces
  EXPECT_EQ(index, 1);
  // A negative offset is refused and adds no point.
  EXPECT_EQ(queue->addPoint(-1, 0.7, index), kInvalidArgument);
  ASSERT_EQ(queue->getPointCount(), 2);
  int32 offset = 0;
  double value = 0;
  EXPECT_EQ(queue->getPoint(0, offset, value), kResultOk);
  EXPECT_EQ(offset, 10);
  EXPECT_EQ(value, 0.1);
  EXPECT_EQ(queue->getPoint(1, offset, value), kResultOk);
  EXPECT_EQ(offset, 100);
  EXPECT_EQ(value, 0.7);
  EXPECT_EQ(queue->getPoint(2, offset, value), kInvalidArgument);
  EXPECT_EQ(queue->getParameterId(), 7u);
}

TEST(HostObjects, ParameterChangesReuseQueuesAcrossBlocks) {
  auto changes = ParameterChanges::make();
  // Points for the same ID share one queue, so three adds make two queues, in the order each ID
  // was first added.
  changes->add(0x10001, 0, 0.3);
  changes->add(2, 0, 0.5);
  changes->add(0x10001, 5, 0.4);
  ASSERT_EQ(changes->getParameterCount(), 2);
  EXPECT_EQ(changes->getParameterData(0)->getParameterId(), 0x10001u);
  EXPECT_EQ(changes->getParameterData(0)->getPointCount(), 2);
  EXPECT_EQ(changes->getParameterData(1)->getParameterId(), 2u);
  EXPECT_EQ(changes->getParameterData(2), nullptr);
  EXPECT_EQ(changes->getParameterData(-1), nullptr);

  // After clear the count is zero but the queue objects survive. The next addParameterData gets
  // the first queue back, with the new ID 9 and no points.
  IParamValueQueue* first = changes->getParameterData(0);
  changes->clear();
  EXPECT_EQ(changes->getParameterCount(), 0);
  int32 index = -1;
  IParamValueQueue* reused = changes->addParameterData(9, index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(reused, first);
  EXPECT_EQ(reused->getParameterId(), 9u);
  EXPECT_EQ(reused->getPointCount(), 0);
}

TEST(HostObjects, MemoryStreamReadsShortAtTheEndAndSeeksWithinBounds) {
  auto stream = MemoryStream::make();
  char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int32 n = -1;
  EXPECT_EQ(stream->write(data, 10, &n), kResultOk);
  EXPECT_EQ(n, 10);
  int64 pos = -1;
  EXPECT_EQ(stream->seek(6, IBStream::kIBSeekSet, &pos), kResultOk);
  EXPECT_EQ(pos, 6);
  char out[8] = {};
  // Seeking to 6 in 10 bytes leaves 4, so a read of 8 returns 4 bytes and a second read returns 0.
  // Both reads still report kResultOk.
  EXPECT_EQ(stream->read(out, 8, &n), kResultOk);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(stream->read(out, 8, &n), kResultOk);
  EXPECT_EQ(n, 0);
  // kIBSeekEnd counts from the size: 10 - 3 = 7.
  EXPECT_EQ(stream->seek(-3, IBStream::kIBSeekEnd, &pos), kResultOk);
  EXPECT_EQ(pos, 7);
  // From position 7, -8 would go before the start and 11 past the end. Both are refused and the
  // position stays 7. Seeking to exactly the size, 10, would be in range.
  EXPECT_EQ(stream->seek(-8, IBStream::kIBSeekCur, &pos), kInvalidArgument);
  EXPECT_EQ(stream->seek(11, IBStream::kIBSeekSet, &pos), kInvalidArgument);
  EXPECT_EQ(stream->tell(&pos), kResultOk);
  EXPECT_EQ(pos, 7);
  // Overwrite in the middle, extend past the end.
  EXPECT_EQ(stream->write(data, 5, &n), kResultOk);
  // Writing 5 bytes at position 7 overwrites bytes 7 to 9 and appends two more, so the size is 12
  // and byte 7 holds data[0].
  EXPECT_EQ(stream->bytes().size(), 12u);
  EXPECT_EQ(stream->bytes()[7], 0);

  // The second argument makes the stream read-only: a write reports false, stores nothing and sets
  // the count to 0.
  auto readOnly = MemoryStream::make({1, 2, 3}, true);
  EXPECT_EQ(readOnly->write(data, 1, &n), kResultFalse);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(readOnly->bytes().size(), 3u);
}

TEST(HostObjects, HostApplicationNamesItselfAndMakesMessages) {
  // The non-ASCII character checks that the name survives the UTF-16 round trip.
  auto app = HostApplication::make("Render Host é");
  String128 name{};
  EXPECT_EQ(app->getName(name), kResultOk);
  EXPECT_EQ(toUtf8(name), "Render Host é");

  TUID messageId, listId, componentId;
  std::memcpy(messageId, IMessage::iid, 16);
  std::memcpy(listId, IAttributeList::iid, 16);
  std::memcpy(componentId, IComponent::iid, 16);
  void* obj = nullptr;
  // Asking with the message ID as both class and interface yields a new message. adopt takes over
  // the reference that createInstance returned, so the ComPtr releases it at scope end.
  ASSERT_EQ(app->createInstance(messageId, messageId, &obj), kResultOk);
  auto message = ComPtr<IMessage>::adopt(static_cast<IMessage*>(obj));
  message->setMessageID("hello");
  EXPECT_STREQ(message->getMessageID(), "hello");
  IAttributeList* attributes = message->getAttributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->setInt("n", -5), kResultOk);
  int64 n = 0;
  EXPECT_EQ(attributes->getInt("n", n), kResultOk);
  EXPECT_EQ(n, -5);
  double f = 0;
  // An attribute stored as an int cannot be read as a float.
  EXPECT_EQ(attributes->getFloat("n", f), kResultFalse);
  const char16_t text[] = u"abc";
  EXPECT_EQ(attributes->setString("s", text), kResultOk);
  char16_t small[3] = {};
  // The size is in bytes: 3 char16_t make 6 bytes, room for two characters and the terminator.
  EXPECT_EQ(attributes->getString("s", small, sizeof(small)), kResultOk);
  EXPECT_EQ(std::u16string(small), u"ab"); // truncated, terminated

  ASSERT_EQ(app->createInstance(listId, listId, &obj), kResultOk);
  // Adopting the list into a temporary releases it at once.
  ComPtr<IAttributeList>::adopt(static_cast<IAttributeList*>(obj));
  obj = reinterpret_cast<void*>(1);
  // A component, like any ID other than message or attribute list, is refused, and obj is set to
  // null.
  EXPECT_NE(app->createInstance(componentId, componentId, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
}

TEST(HostObjects, ComponentHandlerRecordsRestartsAndEdits) {
  auto handler = ComponentHandler::make();
  handler->restartComponent(kLatencyChanged);
  handler->restartComponent(kParamValuesChanged);
  handler->beginEdit(3);
  handler->performEdit(3, 0.25);
  handler->endEdit(3);
  // Each restart request is recorded in order. takeRestartFlags ORs them together and resets them,
  // so a second take returns 0.
  EXPECT_EQ(handler->restartRequests(), (std::vector<int32>{kLatencyChanged, kParamValuesChanged}));
  EXPECT_EQ(handler->takeRestartFlags(), kLatencyChanged | kParamValuesChanged);
  EXPECT_EQ(handler->takeRestartFlags(), 0);
  const auto edits = handler->edits();
  // beginEdit, performEdit and endEdit each record one edit, with the perform second and carrying
  // its value.
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[1].kind, ComponentHandler::EditKind::Perform);
  EXPECT_EQ(edits[1].value, 0.25);
}

TEST(HostStrings, Utf16RoundTripAndTruncation) {
  for (const std::string text : {"", "Fill Below", "Größe", "ω 🎵 end"}) {
    char16_t buffer[128];
    // The buffer size counts char16_t units, terminator included.
    toUtf16(text, buffer, 128);
    EXPECT_EQ(toUtf8(buffer), text);
  }
  char16_t small[4];
  // Four units hold three characters and the terminator, so "abcdef" becomes "abc".
  toUtf16("abcdef", small, 4);
  EXPECT_EQ(toUtf8(small, 4), "abc");
  const TUID id = VST3_IID(0xF2AEE70D, 0x00DE4F4E, 0x426B666E, 0x556D6267);
  // The expected text is the four 32-bit words, in the order given, as 32 uppercase hex digits.
  EXPECT_EQ(idToString(id), "F2AEE70D00DE4F4E426B666E556D6267");
}
