/*
 * Declares the interfaces used once an effect exists: the data model and editor created through
 * the effect's factory procedures, and the host's controller and view container they call. Both
 * the data model and the editor receive the controller as an IACFUnknown in Initialize and release
 * it with Uninitialize. Parameters are addressed by string id with normalized double values. State
 * moves as chunks, each a fixed 56-byte header followed by data.
 */
#pragma once
// The objects a host creates through an effect's factory procedures: the
// effect's data model (parameters, state chunks, render context fields) and
// its editor, with the host's controller and view container they talk to.

#include "AAX.h"
#include "ACFBase.h"

constexpr acfIID IID_IAAXEffectParametersV1 = {
    0x5A1C2001, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x45, 0x46, 0x46, 0x50, 0x52, 0x4D}};
constexpr acfIID IID_IAAXEffectGUIV1 = {
    0x5A1C2002, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x45, 0x46, 0x46, 0x47, 0x55, 0x49}};
constexpr acfIID IID_IAAXControllerV1 = {
    0x5A1C2003, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x43, 0x54, 0x52, 0x4C, 0x52, 0x31}};
constexpr acfIID IID_IAAXViewContainerV1 = {
    0x5A1C2004, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x56, 0x49, 0x45, 0x57, 0x43, 0x54}};

// Tells UpdateParameterNormalizedValue whether a change came from a parameter or from restoring a
// chunk.
enum AAX_EUpdateSource : int32_t {
  AAX_eUpdateSource_Unspecified = 0,
  AAX_eUpdateSource_Parameter = 1,
  AAX_eUpdateSource_Chunk = 2,
};

// Says which native handle the view container's GetPtr returns, and so how its void* must be cast.
enum AAX_EViewContainer_Type : int32_t {
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
  AAX_eViewContainer_Type_UIView = 2,
  AAX_eViewContainer_Type_HWND = 3,
};

// The vertical extent comes first. Example: AAX_Point{300, 500} is 300 high and 500 wide.
struct AAX_Point {
  float vert;
  float horz;
};

// Holds a width and a height, not right and bottom edges.
struct AAX_Rect {
  float top;
  float left;
  float width;
  float height;
};

// A stored state: a 56-byte header, then fSize bytes of data.
struct AAX_SPlugInChunkHeader {
  // Six 4-byte fields (24 bytes) plus the 32-byte fName give the 56 bytes that the static_assert
  // below checks.
  int32_t fSize;
  int32_t fVersion;
  AAX_CTypeID fManufacturerID;
  AAX_CTypeID fProductID;
  AAX_CTypeID fPlugInID;
  AAX_CTypeID fChunkID;
  unsigned char fName[32];
};
// sizeof(AAX_SPlugInChunk) includes the one-byte fData and any padding. A buffer for n data bytes
// is therefore sized as sizeof(AAX_SPlugInChunkHeader) + n, and fData is read past its declared
// length.
struct AAX_SPlugInChunk : AAX_SPlugInChunkHeader {
  char fData[1];
};
// Pins the layout, so any padding or field change breaks the build.
static_assert(sizeof(AAX_SPlugInChunkHeader) == 56, "chunk header layout");

// The host's side of one effect instance.
class AAX_IACFController : public IACFUnknown {
public:
  // Each getter returns a result code and writes its value through the out pointer.
  virtual AAX_Result ACFCALL GetSampleRate(AAX_CSampleRate* outSampleRate) const = 0;
  virtual AAX_Result ACFCALL GetInputStemFormat(int32_t* outStemFormat) const = 0;
  virtual AAX_Result ACFCALL GetOutputStemFormat(int32_t* outStemFormat) const = 0;
  virtual AAX_Result ACFCALL GetSignalLatency(int32_t* outSamples) const = 0;
  virtual AAX_Result ACFCALL SetSignalLatency(int32_t inSamples) = 0;
  // inFieldIndex is the data-in port's slot as registered with AddDataInPort.
  virtual AAX_Result ACFCALL PostPacket(AAX_CFieldIndex inFieldIndex, const void* inPayload,
                                        uint32_t inPayloadSize) = 0;
};

// The effect's data model.
class AAX_IACFEffectParameters : public IACFUnknown {
public:
  virtual AAX_Result ACFCALL Initialize(IACFUnknown* iController) = 0;
  virtual AAX_Result ACFCALL Uninitialize() = 0;
  virtual AAX_Result ACFCALL NotificationReceived(AAX_CTypeID inNotificationType,
                                                  const void* inNotificationData,
                                                  uint32_t inNotificationDataSize) = 0;
  virtual AAX_Result ACFCALL GetNumberOfParameters(int32_t* outNumParameters) const = 0;
  virtual AAX_Result ACFCALL GetParameterNormalizedValue(AAX_CParamID inParameterID,
                                                         double* outValue) const = 0;
  // The Update variant also carries an AAX_EUpdateSource.
  virtual AAX_Result ACFCALL SetParameterNormalizedValue(AAX_CParamID inParameterID, double inValue) = 0;
  virtual AAX_Result ACFCALL UpdateParameterNormalizedValue(AAX_CParamID inParameterID, double inValue,
                                                            AAX_EUpdateSource inSource) = 0;
  virtual AAX_Result ACFCALL GenerateCoefficients() = 0;
  // The caller owns outData and its inDataSize bytes; the field is named by its render-context
  // index.
  virtual AAX_Result ACFCALL ResetFieldData(AAX_CFieldIndex inFieldIndex, void* outData,
                                            uint32_t inDataSize) const = 0;
  // Chunks are enumerated by index into ids, then addressed by id. GetChunkSize comes before
  // GetChunk so the caller can size the AAX_SPlugInChunk buffer.
  virtual AAX_Result ACFCALL GetNumberOfChunks(int32_t* outNumChunks) const = 0;
  virtual AAX_Result ACFCALL GetChunkIDFromIndex(int32_t inIndex, AAX_CTypeID* outChunkID) const = 0;
  virtual AAX_Result ACFCALL GetChunkSize(AAX_CTypeID inChunkID, uint32_t* outSize) const = 0;
  virtual AAX_Result ACFCALL GetChunk(AAX_CTypeID inChunkID, AAX_SPlugInChunk* outChunk) const = 0;
  virtual AAX_Result ACFCALL SetChunk(AAX_CTypeID inChunkID, const AAX_SPlugInChunk* inChunk) = 0;
  virtual AAX_Result ACFCALL TimerWakeup() = 0;
};

// The host window an editor opens in.
class AAX_IACFViewContainer : public IACFUnknown {
public:
  // Returns an AAX_EViewContainer_Type value as a plain int32_t.
  virtual int32_t ACFCALL GetType() = 0;
  virtual void* ACFCALL GetPtr() = 0;
  virtual AAX_Result ACFCALL GetModifiers(uint32_t* outModifiers) = 0;
  // The size is passed by non-const reference.
  virtual AAX_Result ACFCALL SetViewSize(AAX_Point& inSize) = 0;
};

// The effect's editor.
class AAX_IACFEffectGUI : public IACFUnknown {
public:
  virtual AAX_Result ACFCALL Initialize(IACFUnknown* iController) = 0;
  virtual AAX_Result ACFCALL Uninitialize() = 0;
  virtual AAX_Result ACFCALL NotificationReceived(AAX_CTypeID inNotificationType,
                                                  const void* inNotificationData,
                                                  uint32_t inNotificationDataSize) = 0;
  virtual AAX_Result ACFCALL SetViewContainer(IACFUnknown* iViewContainer) = 0;
  // Writes the editor's size through the pointer, vertical extent first as AAX_Point lays it out.
  virtual AAX_Result ACFCALL GetViewSize(AAX_Point* oEffectViewSize) const = 0;
  virtual AAX_Result ACFCALL Draw(AAX_Rect* iDrawRect) = 0;
  virtual AAX_Result ACFCALL TimerWakeup() = 0;
  // Names the changed parameter by the same string id the data model uses.
  virtual AAX_Result ACFCALL ParameterUpdated(AAX_CParamID inParamID) = 0;
};
