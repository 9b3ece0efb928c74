/*
 * Declares the plain integer, pointer and callback types of AAX together with result codes, stem
 * formats, category flags, property keys and the other enums that the description and effect
 * interfaces pass around. Two packings recur. AAX_FourCC builds a 32-bit type id from four
 * characters, and AAX_STEM_FORMAT puts a layout index and a channel count into one int32, which
 * the matching macros unpack. AAX_FIELD_INDEX turns a render-context member into the pointer-slot
 * index that the component descriptor's Add calls take.
 */
#pragma once
// AAX's plain types, result codes and constants.

#include <cstdint>

#define AAX_SDK_VERSION 0x0209
#define AAX_SDK_CURRENT_REVISION 20209000

#if defined(_MSC_VER)
// Under MSVC, callbacks declared with AAX_CALLBACK use the __cdecl convention. Elsewhere the macro
// expands to nothing and the platform default applies.
#define AAX_CALLBACK __cdecl
#else
#define AAX_CALLBACK
#endif

typedef int32_t AAX_Result;
typedef uint32_t AAX_CTypeID;
typedef int32_t AAX_CPropertyValue;
typedef uint8_t AAX_CBoolean;
typedef int32_t AAX_CFieldIndex;
// Parameters are identified by C strings rather than by integer ids.
typedef const char* AAX_CParamID;
typedef uint32_t AAX_CSelector;
typedef int64_t AAX_CTimestamp;
typedef float AAX_CSampleRate;

// A four-character code, first character in the most significant byte.
constexpr AAX_CTypeID AAX_FourCC(const char (&code)[5]) {
  // Each character goes through uint8_t before widening, so a char with its high bit set cannot
  // sign-extend into the other bytes. Example: AAX_FourCC("abcd") = 0x61626364. The array
  // parameter has five elements, so only four-character string literals, plus their terminator,
  // bind to it.
  return (AAX_CTypeID(uint8_t(code[0])) << 24) | (AAX_CTypeID(uint8_t(code[1])) << 16) |
         (AAX_CTypeID(uint8_t(code[2])) << 8) | AAX_CTypeID(uint8_t(code[3]));
}
// Evaluated at compile time: 'n', 'o', 'n', 'e' pack to 0x6E6F6E65.
constexpr AAX_CTypeID AAX_kNoTypeID = AAX_FourCC("none");

// The index of a member in a render context: contexts are arrays of pointers.
#define AAX_FIELD_INDEX(aContextType, aMember)                                                               \
  ((AAX_CFieldIndex)(offsetof(aContextType, aMember) / sizeof(void*)))

// Zero is success and every listed error is negative, so a caller can test result != AAX_SUCCESS.
// AAX_ResultToString gives the text of a code for traces.
enum AAX_EError : int32_t {
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_INVALID_STRING_CONVERSION = -20002,
  AAX_ERROR_INVALID_METER_INDEX = -20003,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
  AAX_ERROR_UNIMPLEMENTED = -20009,
  AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
  AAX_ERROR_NOT_INITIALIZED = -20011,
  AAX_ERROR_ACF_ERROR = -20012,
  AAX_ERROR_MALFORMED_CHUNK = -20026,
  AAX_ERROR_PLUGIN_NOT_AUTHORIZED = -20029,
  AAX_ERROR_INVALID_VIEW_SIZE = -20032,
  AAX_ERROR_NO_COMPONENTS = -20034,
  AAX_ERROR_DUPLICATE_EFFECT_ID = -20035,
  AAX_ERROR_DUPLICATE_TYPE_ID = -20036,
  AAX_ERROR_EMPTY_EFFECT_NAME = -20037,
  AAX_ERROR_PROPERTY_UNDEFINED = -20039,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20042,
  AAX_ERROR_INVALID_ARGUMENT = -20043,
  AAX_ERROR_NULL_ARGUMENT = -20044,
  AAX_ERROR_INVALID_INTERNAL_DATA = -20045,
  AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW = -20046,
  AAX_ERROR_ARGUMENT_OUT_OF_RANGE = -20050,
  AAX_ERROR_NOTIFICATION_REGISTRATION_FAILED = -20052,
  // Together with AAX_ERROR_PLUGIN_END, this bounds the block from -20600 down to -21000, which
  // lies below every other code listed here.
  AAX_ERROR_PLUGIN_BEGIN = -20600,
  AAX_ERROR_PLUGIN_END = -21000,
};

// A stem format: layout index in the high 16 bits, channel count in the low.
#define AAX_STEM_FORMAT(aIndex, aChannelCount)                                                               \
  ((int32_t)(((uint32_t)(uint16_t)(aIndex) << 16) | ((uint32_t)(aChannelCount)&0xFFFF)))
// The channel count is the low 16 bits. Example: AAX_eStemFormat_5_1 = (6 << 16) | 6 = 0x00060006,
// giving a count of 6.
#define AAX_STEM_FORMAT_CHANNEL_COUNT(aStemFormat) ((uint16_t)((uint32_t)(aStemFormat)&0xFFFF))
// The index is read back as int16_t so negative indices survive. AAX_eStemFormat_None packs
// (uint16_t)-100 = 0xFF9C into the high half, and this macro returns -100 from it.
#define AAX_STEM_FORMAT_INDEX(aStemFormat) ((int16_t)(((uint32_t)(aStemFormat) >> 16) & 0xFFFF))

// Formats with the same channel count differ only in their index. LCRS and Quad both have 4
// channels (indices 3 and 4), so a channel count alone cannot tell a layout apart.
enum AAX_EStemFormat : int32_t {
  AAX_eStemFormat_Mono = AAX_STEM_FORMAT(0, 1),
  AAX_eStemFormat_Stereo = AAX_STEM_FORMAT(1, 2),
  AAX_eStemFormat_LCR = AAX_STEM_FORMAT(2, 3),
  AAX_eStemFormat_LCRS = AAX_STEM_FORMAT(3, 4),
  AAX_eStemFormat_Quad = AAX_STEM_FORMAT(4, 4),
  AAX_eStemFormat_5_0 = AAX_STEM_FORMAT(5, 5),
  AAX_eStemFormat_5_1 = AAX_STEM_FORMAT(6, 6),
  AAX_eStemFormat_6_0 = AAX_STEM_FORMAT(7, 6),
  AAX_eStemFormat_6_1 = AAX_STEM_FORMAT(8, 7),
  AAX_eStemFormat_7_0_SDDS = AAX_STEM_FORMAT(9, 7),
  AAX_eStemFormat_7_1_SDDS = AAX_STEM_FORMAT(10, 8),
  AAX_eStemFormat_7_0_DTS = AAX_STEM_FORMAT(11, 7),
  AAX_eStemFormat_7_1_DTS = AAX_STEM_FORMAT(12, 8),
  AAX_eStemFormat_7_1_2 = AAX_STEM_FORMAT(13, 10),
  AAX_eStemFormat_Ambi_1_ACN = AAX_STEM_FORMAT(14, 4),
  AAX_eStemFormat_Ambi_2_ACN = AAX_STEM_FORMAT(18, 9),
  AAX_eStemFormat_Ambi_3_ACN = AAX_STEM_FORMAT(19, 16),
  AAX_eStemFormat_7_0_2 = AAX_STEM_FORMAT(20, 9),
  AAX_eStemFormat_5_0_2 = AAX_STEM_FORMAT(21, 7),
  AAX_eStemFormat_5_1_2 = AAX_STEM_FORMAT(22, 8),
  AAX_eStemFormat_5_0_4 = AAX_STEM_FORMAT(23, 9),
  AAX_eStemFormat_5_1_4 = AAX_STEM_FORMAT(24, 10),
  AAX_eStemFormat_7_0_4 = AAX_STEM_FORMAT(25, 11),
  AAX_eStemFormat_7_1_4 = AAX_STEM_FORMAT(26, 12),
  // None and Any both carry zero channels. Only their negative indices, -100 and -1, distinguish
  // them.
  AAX_eStemFormat_None = AAX_STEM_FORMAT(-100, 0),
  AAX_eStemFormat_Any = AAX_STEM_FORMAT(-1, 0),
};

// Each category is a single bit, so several can be ORed into one uint32_t passed to AddCategory.
// None is zero.
enum AAX_EPlugInCategory : uint32_t {
  AAX_ePlugInCategory_None = 0x00000000,
  AAX_ePlugInCategory_EQ = 0x00000001,
  AAX_ePlugInCategory_Dynamics = 0x00000002,
  AAX_ePlugInCategory_PitchShift = 0x00000004,
  AAX_ePlugInCategory_Reverb = 0x00000008,
  AAX_ePlugInCategory_Delay = 0x00000010,
  AAX_ePlugInCategory_Modulation = 0x00000020,
  AAX_ePlugInCategory_Harmonic = 0x00000040,
  AAX_ePlugInCategory_NoiseReduction = 0x00000080,
  AAX_ePlugInCategory_Dither = 0x00000100,
  AAX_ePlugInCategory_SoundField = 0x00000200,
  AAX_ePlugInCategory_HWGenerators = 0x00000400,
  AAX_ePlugInCategory_SWGenerators = 0x00000800,
  AAX_ePlugInCategory_WrappedPlugin = 0x00001000,
  AAX_EPlugInCategory_Effect = 0x00002000,
  AAX_ePlugInCategory_Example = 0x00004000,
  AAX_EPlugInCategory_MIDIEffect = 0x00010000,
};

// Passed to AddProcPtr to tell the host which factory procedure an untyped pointer is.
enum AAX_CProcPtrID : int32_t {
  kAAX_ProcPtrID_Create_EffectParameters = 0,
  kAAX_ProcPtrID_Create_EffectGUI = 1,
  kAAX_ProcPtrID_Create_HostProcessor = 3,
  kAAX_ProcPtrID_Create_EffectDirectData = 5,
  kAAX_ProcPtrID_Create_TaskAgent = 6,
  kAAX_ProcPtrID_Create_SessionDocumentClient = 7,
};

// Keys stored in AAX_IACFPropertyMap, each with an int32 value or a pointer value.
enum AAX_EProperty : int32_t {
  AAX_eProperty_NoID = 0,
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  // Shares the value 13 with AAX_eProperty_PlugInID_Native, so both names address the same
  // property.
  AAX_eProperty_PlugInID_RTAS = AAX_eProperty_PlugInID_Native,
  AAX_eProperty_PlugInID_AudioSuite = 14,
  AAX_eProperty_PlugInID_TI = 15,
  AAX_eProperty_PlugInID_NoProcessing = 16,
  AAX_eProperty_NativeProcessProc = 36,
  AAX_eProperty_NativeInstanceInitProc = 37,
  AAX_eProperty_NativeBackgroundProc = 38,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_DSP_AudioBufferLength = 54,
  AAX_eProperty_LatencyContribution = 56,
  AAX_eProperty_SampleRate = 58,
  AAX_eProperty_CanBypass = 60,
  AAX_eProperty_SideChainStemFormat = 61,
  AAX_eProperty_HybridOutputStemFormat = 90,
  AAX_eProperty_HybridInputStemFormat = 91,
  AAX_eProperty_NumberOfInputs = 113,
  AAX_eProperty_NumberOfOutputs = 114,
  AAX_eProperty_SupportsSideChainInput = 116,
  AAX_eProperty_UsesClientGUI = 151,
  AAX_eProperty_Meter_Type = 200,
  AAX_eProperty_Meter_Orientation = 201,
  AAX_eProperty_Meter_Ballistics = 202,
  AAX_eProperty_Constraint_Location = 300,
  AAX_eProperty_Constraint_Topology = 301,
  AAX_eProperty_Constraint_NeverUnload = 302,
  AAX_eProperty_Constraint_NeverCache = 303,
  AAX_eProperty_Constraint_MultiMonoSupport = 304,
  AAX_eProperty_SupportsSaveRestore = 305,
  AAX_eProperty_UsesTransport = 306,
  AAX_eProperty_StoreXMLPageTablesByEffect = 307,
  AAX_eProperty_RequiresChunkCallsOnMainThread = 308,
  AAX_eProperty_ObservesTransportState = 309,
  AAX_eProperty_UsesTransportControl = 311,
  AAX_eProperty_Constraint_AlwaysProcess = 351,
  AAX_eProperty_Constraint_DoNotApplyDefaultSettings = 352,
  AAX_eProperty_StemFormat = 10001,
};

// The mask values are powers of two, so they can be combined.
enum AAX_EConstraintLocationMask : int32_t {
  AAX_eConstraintLocationMask_None = 0,
  AAX_eConstraintLocationMask_DataModel = 1,
  AAX_eConstraintLocationMask_DLLChipAffinity = 2,
};

enum AAX_EMIDINodeType : int32_t {
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

enum AAX_EDataInPortType : int32_t {
  AAX_eDataInPortType_Unbuffered = 0,
  AAX_eDataInPortType_Buffered = 1,
  AAX_eDataInPortType_Incremental = 2,
};

enum AAX_EResourceType : int32_t {
  AAX_eResourceType_None = 0,
  AAX_eResourceType_PageTable = 1,
  AAX_eResourceType_PageTableDir = 2,
};

// The action handed to an AAX_CInstanceInitProc along with the instance's context pointer.
enum AAX_EComponentInstanceInitAction : int32_t {
  AAX_eComponentInstanceInitAction_Adding = 0,
  AAX_eComponentInstanceInitAction_Removing = 1,
  AAX_eComponentInstanceInitAction_Reset = 2,
};

// Bit values for AddPrivateData's inOptions, combinable with OR. DefaultOptions is zero, meaning
// no bit is set.
enum AAX_EPrivateDataOptions : uint32_t {
  AAX_ePrivateDataOptions_DefaultOptions = 0,
  AAX_ePrivateDataOptions_KeepOnReset = 1,
  AAX_ePrivateDataOptions_External = 2,
  AAX_ePrivateDataOptions_Align8 = 4,
};

// The text of a result code, for traces.
const char* AAX_ResultToString(AAX_Result result);

// A render callback: one call for a list of instances' contexts.
typedef void(AAX_CALLBACK* AAX_CProcessProc)(void* const inInstancesBegin[], const void* inInstancesEnd);
typedef int32_t(AAX_CALLBACK* AAX_CInstanceInitProc)(const void* inInstanceContextPtr,
                                                     AAX_EComponentInstanceInitAction inAction);
// Takes no arguments, so it receives no instance context.
typedef int32_t(AAX_CALLBACK* AAX_CBackgroundProc)(void);
