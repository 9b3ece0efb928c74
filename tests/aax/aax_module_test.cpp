// The AAX module as an AAX host meets it: loaded with LoadLibrary, registered
// through its ACF exports, its plug-in object created through the factory
// procedure that its description registers.

#include <gtest/gtest.h>

#include <windows.h>

#include <gdiplus.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "AaxTestHost.h"
#include "aax/AAX_IACFEffect.h"
#include "aax_signal.h"

using namespace aaxtest;

namespace {
using RegisterPluginFn = ACFRESULT(ACFCALL*)(IACFUnknown*, IACFPluginDefinition**);
using GetSDKVersionFn = ACFRESULT(ACFCALL*)(acfUInt64*);
using StartupFn = ACFRESULT(ACFCALL*)(IACFUnknown*);
using CanUnloadFn = ACFRESULT(ACFCALL*)(IACFUnknown*);
using CreateProc = IACFUnknown*(AAX_CALLBACK*)();
// The editor's expected size in pixels; the host window's client area is made exactly this size.
constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 450;

// The seven ACF entry points; compared as a set with the names in the image's export directory.
const char* const kExports[] = {"ACFCanUnloadNow",
                                "ACFGetClassFactory",
                                "ACFGetSDKVersion",
                                "ACFRegisterComponent",
                                "ACFRegisterPlugin",
                                "ACFShutdown",
                                "ACFStartup"};

// Packs four characters with the first in the top byte, so FourCC("ABCD") is 0x41424344; the input
// must have at least four characters.
uint32_t FourCC(const char* c) {
  return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
         uint32_t(uint8_t(c[3]));
}

class AaxModule : public ::testing::Test {
protected:
  // A fatal assertion in SetUp ends the test before its body, so no test calls an export of a
  // module that did not load.
  void SetUp() override { ASSERT_TRUE(module.Loaded()) << "cannot load the module (UMBERGROVE_AAX_MODULE)"; }

  // Registers with a fresh host; returns the module's result.
  AAX_Result Register(HostContext& host) {
    auto registerPlugin = module.Get<RegisterPluginFn>("ACFRegisterPlugin");
    IACFPluginDefinition* definition = nullptr;
    // The host's unknown is the only object the module is given; it reaches every other host
    // object through QueryInterface on it.
    const AAX_Result result = registerPlugin(&host.unknown, &definition);
    // The test keeps no definition, so its reference goes back to the module at once and only the
    // result is returned.
    if (definition)
      definition->Release();
    return result;
  }

  // Each test's fixture builds its own Module from ModulePath.
  Module module{ModulePath()};
};

// The export directory as the module's image holds it.
struct Exports {
  std::string dllName;
  std::vector<std::string> names;
};

// Walks the PE headers of the loaded image: the DOS header's e_lfanew leads to the NT headers,
// whose export directory gives the DLL name and the name RVAs, each added to the image base. It
// reads them as 64-bit headers.
Exports ReadExports(HMODULE module) {
  auto* base = reinterpret_cast<const uint8_t*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  Exports out;
  // A module without an export directory gives an empty DLL name and no names.
  if (dir.VirtualAddress == 0)
    return out;
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  out.dllName = reinterpret_cast<const char*>(base + exports->Name);
  auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  // Only named exports appear here; exports by ordinal alone are not in AddressOfNames.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    out.names.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return out;
}
} // namespace

TEST_F(AaxModule, ExportsTheSevenEntryPointsUnderItsBundleName) {
  const Exports exports = ReadExports(module.Handle());
  EXPECT_EQ(exports.dllName, "Umbergrove.aaxplugin");
  // Compared as sets, so order does not matter, but any extra or missing export fails.
  EXPECT_EQ(std::set<std::string>(exports.names.begin(), exports.names.end()),
            std::set<std::string>(std::begin(kExports), std::end(kExports)));
  // Also checks that each name resolves through GetProcAddress, not only that it is listed.
  for (const char* name : kExports)
    EXPECT_NE(module.Get<void*>(name), nullptr) << name;

  acfUInt64 version = 0;
  ASSERT_EQ(module.Get<GetSDKVersionFn>("ACFGetSDKVersion")(&version), ACF_OK);
  // The high and low 32 bits of the SDK version are checked separately.
  EXPECT_EQ(version >> 32, 0x0209u);
  EXPECT_EQ(version & 0xFFFFFFFFu, 20209000u);
}

TEST_F(AaxModule, RegistrationDescribesOneEffectWithAnAlgorithmPerChannelConfiguration) {
  HostContext host;
  ASSERT_EQ(Register(host), AAX_SUCCESS);
  // An empty list means the module asserted nothing while describing successfully.
  EXPECT_TRUE(host.services.mAssertions.empty());

  const Collection& c = host.collection;
  ASSERT_EQ(c.mEffects.size(), 1u);
  EXPECT_EQ(c.mEffects[0].first, "com.Brackfern.aax.Umbergrove");
  EXPECT_EQ(c.mManufacturer, "Bkfn");
  EXPECT_EQ(c.mPackageVersion, 0x00010004u);
  // Two entries, so each AddPackageName call is expected to be recorded.
  EXPECT_EQ(c.mPackageNames, (std::vector<std::string>{"Umbergrove", "Umbergrove"}));

  const EffectDescriptor& effect = *c.mEffects[0].second;
  EXPECT_EQ(effect.mNames, (std::vector<std::string>{"Umbergrove", "Umbergrove"}));
  EXPECT_EQ(effect.mCategories, std::vector<uint32_t>{64u});
  // Exactly two create procedures, one for the data model and one for the editor.
  EXPECT_EQ(effect.mProcs.size(), 2u);
  EXPECT_NE(effect.mProcs.count(kAAX_ProcPtrID_Create_EffectParameters), 0u);
  EXPECT_NE(effect.mProcs.count(kAAX_ProcPtrID_Create_EffectGUI), 0u);

  struct Expected {
    int32_t stem;
    const char* native;
    const char* audioSuite;
  };
  // Mono is expected first, then stereo, each with its own native and AudioSuite ids.
  const Expected expected[] = {{AAX_eStemFormat_Mono, "IEF1", "IEA1"},
                               {AAX_eStemFormat_Stereo, "IEF2", "IEA2"}};
  ASSERT_EQ(effect.mComponents.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ComponentDescriptor& comp = *effect.mComponents[i];
    // Turns a property into text, or "unset" when absent, so a missing property shows in the
    // failure message instead of passing as 0.
    auto prop = [&](AAX_EProperty p) {
      auto it = comp.mProcProperties.find(p);
      return it == comp.mProcProperties.end() ? std::string("unset") : std::to_string(it->second);
    };
    EXPECT_EQ(prop(AAX_eProperty_InputStemFormat), std::to_string(expected[i].stem));
    EXPECT_EQ(prop(AAX_eProperty_OutputStemFormat), std::to_string(expected[i].stem));
    // The id is cast to int32_t so its text matches that of the stored property value.
    EXPECT_EQ(prop(AAX_eProperty_PlugInID_Native), std::to_string(int32_t(FourCC(expected[i].native))));
    EXPECT_EQ(prop(AAX_eProperty_PlugInID_AudioSuite),
              std::to_string(int32_t(FourCC(expected[i].audioSuite))));
    EXPECT_EQ(prop(AAX_eProperty_ManufacturerID), std::to_string(int32_t(FourCC("Bkfn"))));
    EXPECT_EQ(prop(AAX_eProperty_ProductID), std::to_string(int32_t(FourCC("Umbg"))));
    EXPECT_EQ(prop(AAX_eProperty_CanBypass), "1");
    EXPECT_EQ(prop(AAX_eProperty_UsesTransport), "1");
    EXPECT_EQ(prop(AAX_eProperty_LatencyContribution), "0");
    // Multi-mono is supported: the constraint is left unset.
    EXPECT_EQ(prop(AAX_eProperty_Constraint_MultiMonoSupport), "unset");
    EXPECT_NE(comp.mProc, nullptr);
    EXPECT_EQ(comp.mAuxStems, 0);

    // Every field of the context, without gaps; the transport node is the
    // only node.
    ASSERT_EQ(comp.mFields.size(), 26u) << "fields 0..25, no side chain";
    int nodes = 0;
    // Counts MIDI nodes and checks each one's type and name.
    for (const auto& [index, field] : comp.mFields) {
      if (field.kind == "midiNode") {
        ++nodes;
        EXPECT_EQ(field.nodeType, AAX_eMIDINodeType_Transport);
        EXPECT_EQ(field.name, "Transport");
      }
    }
    EXPECT_EQ(nodes, 1);
    // With 26 keys and a highest key of 25, the keys are 0 to 25 with no gap, provided none is
    // negative.
    EXPECT_EQ(comp.mFields.rbegin()->first, 25);
    EXPECT_EQ(comp.mFields.at(0).kind, "audioIn");
    EXPECT_EQ(comp.mFields.at(1).kind, "audioOut");
  }
  EXPECT_EQ(host.OutstandingRefs(), host.services.Refs()) << "registration keeps only the host services";
}

TEST_F(AaxModule, AFailedAlgorithmIsAssertedAndLeavesTheEffectOut) {
  HostContext host;
  // Index 0 makes the first component's AddProcessProc_Native fail with injectedError.
  host.failProcessProcOfComponent = 0;
  // The module passes the injected error out as its own registration result.
  EXPECT_EQ(Register(host), host.injectedError);

  // Both configurations were described, each failure asserted, and again
  // after the factory procedures.
  auto& effect = *host.descriptors.at(0);
  // Both components exist although the first one failed, so the module goes on describing after an
  // error.
  EXPECT_EQ(host.components.size(), 2u);
  EXPECT_EQ(effect.mComponents.size(), 2u);
  ASSERT_EQ(host.services.mAssertions.size(), 3u);
  for (const Assertion& a : host.services.mAssertions) {
    EXPECT_EQ(a.file, "IPlugAAX_Describe");
    EXPECT_EQ(a.note, "err == AAX_SUCCESS");
    EXPECT_EQ(a.flags, 1);
    EXPECT_GT(a.line, 0);
  }
  // The effect is never added, yet the collection-level calls made before it still took effect.
  EXPECT_TRUE(host.collection.mEffects.empty());
  EXPECT_EQ(host.collection.mManufacturer, "Bkfn");
  EXPECT_EQ(host.collection.mPackageVersion, 0x00010004u);
  ASSERT_FALSE(host.services.mTraces.empty());
  // rfind from position 0 is a starts-with test: it returns 0 only when the message begins with
  // the prefix.
  EXPECT_EQ(host.services.mTraces.back().rfind("AAXRegisterPlugin exception caught: ", 0), 0u);
}

TEST_F(AaxModule, VersionResourceNamesTheProduct) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module.Handle(), path, MAX_PATH), 0u);
  DWORD handle = 0;
  // The call sets handle to zero; it is not needed afterwards.
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // A query of "\\" asks for the root block, the fixed-size VS_FIXEDFILEINFO.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileOS, 0x40004u);
  EXPECT_EQ(fixed->dwFileType, 1u);

  // Looks a string up under one fixed language and code-page block; a missing key or value gives
  // "<missing>", which then shows in the failure message.
  auto text = [&](const wchar_t* key) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\040004e4\\") + key;
    wchar_t* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
      return std::wstring(L"<missing>");
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), L"0.0.1");
  EXPECT_EQ(text(L"ProductVersion"), L"0.0.1");
  EXPECT_EQ(text(L"ProductName"), L"Umbergrove");
  EXPECT_EQ(text(L"InternalName"), L"Umbergrove");
  EXPECT_EQ(text(L"FileDescription"), L"Umbergrove");
  EXPECT_EQ(text(L"CompanyName"), L"Brackfern");
  EXPECT_EQ(
      text(L"LegalTrademarks"),
      L"VST is a trademark of Steinberg Media Technologies GmbH, Audio Unit is a trademark of Apple, Inc.");

  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  // The translation table gives the language and code-page pair the string block is stored under.
  ASSERT_TRUE(VerQueryValueW(
      data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  EXPECT_EQ(translation->language, 0x0400);
  EXPECT_EQ(translation->codePage, 0x04E4);
}

TEST_F(AaxModule, ThePlugInObjectRendersInBothChannelConfigurations) {
  HostContext host;
  ASSERT_EQ(Register(host), AAX_SUCCESS);
  const EffectDescriptor& effect = *host.collection.mEffects.at(0).second;
  // The stored void* is the module's create procedure for the data model.
  auto create = reinterpret_cast<CreateProc>(effect.mProcs.at(kAAX_ProcPtrID_Create_EffectParameters));
  // Optional: when set, each configuration's output is also written there for listening or
  // comparison.
  const char* outDir = std::getenv("UMBERGROVE_AAX_OUT_DIR");

  for (int config = 0; config < 2; ++config) {
    SCOPED_TRACE(config);
    // Config 0 is mono and config 1 stereo, matching the component order the registration test
    // checks.
    const int nChannels = config + 1;
    IACFUnknown* object = create();
    ASSERT_NE(object, nullptr);
    void* found = nullptr;
    // QueryInterface adds a reference of its own, so params and object are each released at the
    // end.
    ASSERT_EQ(object->QueryInterface(IID_IAAXEffectParametersV1, &found), ACF_OK);
    auto* params = static_cast<AAX_IACFEffectParameters*>(found);

    Controller controller(static_cast<float>(kSignalRate),
                          config == 0 ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo);
    // Set before Initialize, so the plug-in can already find its data model through the controller
    // while initializing.
    controller.mEffect = params;
    ASSERT_EQ(params->Initialize(&controller), AAX_SUCCESS);
    // Twice the shifter's block plus 50 ms.
    EXPECT_EQ(controller.mLatency, 2 * 3072 + 2205);
    int32_t nParams = 0;
    EXPECT_EQ(params->GetNumberOfParameters(&nParams), AAX_SUCCESS);
    EXPECT_EQ(nParams, 11);

    // Output buffers start zero-filled; the input gets one test signal per channel.
    std::vector<std::vector<float>> in, out(nChannels, std::vector<float>(kSignalFrames));
    for (int c = 0; c < nChannels; ++c)
      in.push_back(SignalChannel(c));
    {
      // Scoped so the context, which holds params by reference, is gone before Uninitialize below.
      RenderContext context(*effect.mComponents.at(config), *params, nChannels, nChannels);
      for (int pos = 0; pos < kSignalFrames; pos += kSignalBlock) {
        // The last block is shorter when kSignalFrames is not a multiple of kSignalBlock: 1000
        // frames in blocks of 256 end with a block of 232.
        const int n = std::min(kSignalBlock, kSignalFrames - pos);
        std::vector<const float*> ins;
        std::vector<float*> outs;
        for (int c = 0; c < nChannels; ++c) {
          // Pointers into the whole buffers at pos, so consecutive blocks land one after another.
          ins.push_back(in[c].data() + pos);
          outs.push_back(out[c].data() + pos);
        }
        context.Render(ins.data(), outs.data(), n);
      }
    }

    // Nothing comes out before the shifter's first block; then the sub-bass
    // and the delayed dry signal.
    for (int c = 0; c < nChannels; ++c) {
      double early = 0, late = 0;
      for (int i = 0; i < kSignalFrames; ++i) {
        // Stops at the first NaN or infinite sample and reports its index.
        ASSERT_TRUE(std::isfinite(out[c][i])) << i;
        (i < 3072 ? early : late) += double(out[c][i]) * out[c][i];
      }
      // Exactly zero, not merely quiet: every sample before the shifter's first block must be
      // silent.
      EXPECT_EQ(early, 0.0);
      EXPECT_GT(late, 1.0);
    }
    if (outDir) {
      const std::string path = std::string(outDir) + (config == 0 ? "\\aax-mono.f32" : "\\aax-stereo.f32");
      // Raw 32-bit floats, one channel after the other, with no header.
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr) << path;
      for (int c = 0; c < nChannels; ++c)
        std::fwrite(out[c].data(), sizeof(float), out[c].size(), f);
      std::fclose(f);
    }

    EXPECT_EQ(params->Uninitialize(), AAX_SUCCESS);
    params->Release();
    // Both references are returned: the one from QueryInterface and the one from the create call.
    object->Release();
    EXPECT_EQ(controller.Refs(), 0) << "the plug-in keeps no reference to its controller";
  }
  // ACF_OK from ACFCanUnloadNow shows the module counts no live object after both configurations.
  EXPECT_EQ(module.Get<CanUnloadFn>("ACFCanUnloadNow")(nullptr), ACF_OK) << "no object outlives its release";
}

namespace {
// A top-level window of the host's, the editor's size inside.
struct HostWindow {
  HWND hwnd = nullptr;
  // The requested size is the client area; AdjustWindowRect grows the rectangle by the frame so
  // the editor fits exactly.
  HostWindow(int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"AaxTestHostWindow";
    // Called for every window; a repeated registration fails and is ignored, leaving the first
    // class in use.
    RegisterClassW(&wc);
    RECT r{0, 0, w, h};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    // WS_CLIPCHILDREN keeps the host window from painting over the editor's child window.
    hwnd = CreateWindowExW(0,
                           wc.lpszClassName,
                           L"AAX test host",
                           WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                           0,
                           0,
                           r.right - r.left,
                           r.bottom - r.top,
                           nullptr,
                           nullptr,
                           wc.hInstance,
                           nullptr);
  }
  ~HostWindow() {
    if (hwnd)
      DestroyWindow(hwnd);
  }
};

// The host's message loop for ms milliseconds; with an editor object, its
// idle call every 20 ms as well.
void Pump(int ms, AAX_IACFEffectGUI* gui = nullptr) {
  // DWORD subtraction wraps, so the elapsed time stays right across a rollover of the tick
  // counter.
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < static_cast<DWORD>(ms)) {
    MSG msg;
    // Drains each pending message before the idle call, so painting happens between wakeups.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (gui)
      gui->TimerWakeup();
    // The sleep sets the idle rate: a 500 ms pump makes at most about 25 idle calls.
    Sleep(20);
  }
}

// The editor window's picture as it paints it: 0xAARRGGBB, colours over black.
std::vector<uint32_t> Capture(HWND view, int& w, int& h) {
  RECT rc{};
  GetClientRect(view, &rc);
  w = rc.right;
  h = rc.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so the first row of pixels is the top row of the
  // view.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint32_t> pixels;
  // If the DIB cannot be made, an empty vector comes back, which the caller's size assertion
  // catches.
  if (dib && bits) {
    HGDIOBJ old = SelectObject(dc, dib);
    // WM_PRINTCLIENT has the view paint into the memory DC, so the picture does not depend on what
    // is visible on screen.
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // Finishes pending GDI drawing before the bits are read.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    pixels.assign(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
    for (uint32_t& px : pixels)
      px |= 0xFF000000u;
    SelectObject(dc, old);
    DeleteObject(dib);
  }
  DeleteDC(dc);
  return pixels;
}

bool WritePNG(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h) {
  using namespace Gdiplus;
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // GDI+ is started and shut down around the save, so the caller needs no setup.
  if (GdiplusStartup(&token, &input, nullptr) != Ok)
    return false;
  // A copy, because the bitmap call takes a non-const buffer.
  std::vector<uint32_t> copy(pixels);
  GpBitmap* bitmap = nullptr;
  // A stride of w * 4 matches the 32-bit rows Capture produces; a failed call leaves bitmap null,
  // which makes ok false below.
  DllExports::GdipCreateBitmapFromScan0(
      w, h, w * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(copy.data()), &bitmap);
  // The PNG encoder.
  const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  const std::wstring wide(path.begin(), path.end());
  const bool ok = bitmap && DllExports::GdipSaveImageToFile(bitmap, wide.c_str(), &png, nullptr) == Ok;
  if (bitmap)
    DllExports::GdipDisposeImage(bitmap);
  GdiplusShutdown(token);
  return ok;
}
} // namespace

TEST_F(AaxModule, TheEditorOpensInTheHostsWindowAndClosesWithANullContainer) {
  HostContext host;
  ASSERT_EQ(Register(host), AAX_SUCCESS);
  const EffectDescriptor& effect = *host.collection.mEffects.at(0).second;
  auto createParams = reinterpret_cast<CreateProc>(effect.mProcs.at(kAAX_ProcPtrID_Create_EffectParameters));
  auto createGUI = reinterpret_cast<CreateProc>(effect.mProcs.at(kAAX_ProcPtrID_Create_EffectGUI));
  const char* outDir = std::getenv("UMBERGROVE_AAX_OUT_DIR");

  IACFUnknown* object = createParams();
  ASSERT_NE(object, nullptr);
  void* found = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IAAXEffectParametersV1, &found), ACF_OK);
  auto* params = static_cast<AAX_IACFEffectParameters*>(found);
  // A fixed 44100 Hz here, as this test renders no audio.
  Controller controller(44100.f, AAX_eStemFormat_Stereo);
  controller.mEffect = params;
  ASSERT_EQ(params->Initialize(&controller), AAX_SUCCESS);

  IACFUnknown* guiObject = createGUI();
  ASSERT_NE(guiObject, nullptr);
  ASSERT_EQ(guiObject->QueryInterface(IID_IAAXEffectGUIV1, &found), ACF_OK);
  auto* gui = static_cast<AAX_IACFEffectGUI*>(found);
  // The editor gets the same controller, through whose mEffect it reaches the data model.
  ASSERT_EQ(gui->Initialize(&controller), AAX_SUCCESS);
  AAX_Point size{};
  ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.horz, kEditorWidth);
  EXPECT_EQ(size.vert, kEditorHeight);

  HostWindow window(kEditorWidth, kEditorHeight);
  // CreateWindowExW gives null where no display is available; the test stops here then.
  ASSERT_NE(window.hwnd, nullptr) << "no display for Wine";
  // Twice: each opening makes a new editor in the same host window.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    // A fresh container for each opening; its count must be back to zero once the editor closes.
    ViewContainer container(window.hwnd);
    ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    // The first child of the host window is taken as the editor's view; the host window has no
    // other children.
    HWND view = GetWindow(window.hwnd, GW_CHILD);
    ASSERT_NE(view, nullptr) << "the editor's window is a child of the host's";
    RECT rc{};
    GetClientRect(view, &rc);
    EXPECT_EQ(rc.right, kEditorWidth);
    EXPECT_EQ(rc.bottom, kEditorHeight);
    EXPECT_EQ(container.mSize.horz, kEditorWidth) << "the container is told the editor's size";
    EXPECT_EQ(container.mSize.vert, kEditorHeight);
    EXPECT_GT(container.Refs(), 0) << "the editor keeps its container while open";

    // Half a second of messages and idle calls lets the editor paint before the capture.
    Pump(500, gui);
    int w = 0, h = 0;
    const std::vector<uint32_t> picture = Capture(view, w, h);
    ASSERT_EQ(picture.size(), static_cast<size_t>(kEditorWidth) * kEditorHeight);
    if (opening == 0 && outDir) {
      EXPECT_TRUE(WritePNG(std::string(outDir) + "\\editor-aax.png", picture, w, h));
    }

    // Blank means every pixel is black once alpha is ignored.
    bool blank = true;
    for (uint32_t px : picture)
      blank = blank && (px & 0xFFFFFFu) == 0;
    // The idle-call check needs a drawn editor and runs only on the first opening.
    if (opening == 0 && !blank) {
      // A value the host sets reaches the editor with the idle call, not before.
      ASSERT_EQ(params->UpdateParameterNormalizedValue("4", 1.0, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
      // Messages only, no idle call: the picture must stay as it was.
      Pump(100);
      EXPECT_TRUE(Capture(view, w, h) == picture) << "the editor changed before the idle call";
      Pump(100, gui);
      EXPECT_FALSE(Capture(view, w, h) == picture) << "the Output Trim knob did not move";
      // Sets the parameter back to 0.5 before the second opening.
      ASSERT_EQ(params->UpdateParameterNormalizedValue("4", 0.5, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
    } else if (blank) {
      std::printf("note: the editor draws nothing (no layout installed)\n");
    }

    // A null container closes the editor; its view window must be gone afterwards.
    ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_FALSE(IsWindow(view)) << "a null container closes the editor";
    EXPECT_EQ(GetWindow(window.hwnd, GW_CHILD), nullptr);
    EXPECT_EQ(container.Refs(), 0) << "the container is released with the editor";
  }

  // Teardown goes editor first, then data model, each Uninitialize before its Releases.
  EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
  gui->Release();
  guiObject->Release();
  EXPECT_EQ(params->Uninitialize(), AAX_SUCCESS);
  params->Release();
  object->Release();
  EXPECT_EQ(controller.Refs(), 0);
  EXPECT_EQ(module.Get<CanUnloadFn>("ACFCanUnloadNow")(nullptr), ACF_OK) << "no object outlives its release";
}

TEST_F(AaxModule, AHostSetReachesTheEditorSideOnlyWithTheIdleCallOncePerSet) {
  // Sub Mode's editor-side step restarts the pitch shifter, which the sub-bass
  // layer shows as a gap: with Sub Solo on, the output falls silent.
  HostContext host;
  ASSERT_EQ(Register(host), AAX_SUCCESS);
  const EffectDescriptor& effect = *host.collection.mEffects.at(0).second;
  auto create = reinterpret_cast<CreateProc>(effect.mProcs.at(kAAX_ProcPtrID_Create_EffectParameters));
  IACFUnknown* object = create();
  ASSERT_NE(object, nullptr);
  void* found = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IAAXEffectParametersV1, &found), ACF_OK);
  auto* params = static_cast<AAX_IACFEffectParameters*>(found);
  Controller controller(static_cast<float>(kSignalRate), AAX_eStemFormat_Stereo);
  controller.mEffect = params;
  ASSERT_EQ(params->Initialize(&controller), AAX_SUCCESS);
  // Parameter ids are passed as strings.
  const char* kSubSoloID = "8";
  const char* kSubModeID = "10";
  ASSERT_EQ(params->UpdateParameterNormalizedValue(kSubSoloID, 1.0, AAX_eUpdateSource_Parameter),
            AAX_SUCCESS);

  // A steady 80 Hz tone, so the sub-bass layer is steady too.
  std::vector<float> tone(kSignalFrames);
  for (int i = 0; i < kSignalFrames; ++i)
    tone[static_cast<size_t>(i)] = static_cast<float>(0.5 * SinTurns(80.0 * i / kSignalRate));
  int pos = 0;
  std::vector<float> outL(kSignalBlock), outR(kSignalBlock);
  // The quietest stretch of four blocks (two periods of the sub-bass) within
  // the next n blocks, as RMS.
  auto quietest = [&](int nBlocks) {
    // A fresh RenderContext for each call, so its clock starts over while the plug-in keeps its
    // own state between calls.
    RenderContext context(*effect.mComponents.at(1), *params, 2, 2);
    std::vector<double> energy;
    double lowest = 1e9;
    // pos wraps so every block stays inside the tone: with 1000 frames and blocks of 256 it runs
    // modulo 744, so 512 is followed by 24.
    for (int b = 0; b < nBlocks; ++b, pos = (pos + kSignalBlock) % (kSignalFrames - kSignalBlock)) {
      const float* ins[] = {tone.data() + pos, tone.data() + pos};
      float* outs[] = {outL.data(), outR.data()};
      context.Render(ins, outs, kSignalBlock);
      double sum = 0;
      for (int i = 0; i < kSignalBlock; ++i)
        sum += double(outL[i]) * outL[i];
      energy.push_back(sum);
      if (energy.size() >= 4) {
        const double window = energy[energy.size() - 1] + energy[energy.size() - 2] +
                              energy[energy.size() - 3] + energy[energy.size() - 4];
        // The last four block energies summed, divided by their sample count and square-rooted:
        // the RMS over four blocks.
        lowest = std::min(lowest, std::sqrt(window / (4 * kSignalBlock)));
      }
    }
    return lowest;
  };
  // An idle call before measuring lets the Sub Solo set reach the editor side first.
  params->TimerWakeup();
  // The first 40 blocks let the layer settle; only the second run serves as the reference level.
  quietest(40);
  const double running = quietest(40);
  ASSERT_GT(running, 0.01) << "the sub-bass layer runs";

  // Two sets of the same value: nothing reaches the editor side before the
  // idle call.
  ASSERT_EQ(params->UpdateParameterNormalizedValue(kSubModeID, 0.0, AAX_eUpdateSource_Parameter),
            AAX_SUCCESS);
  // Two sets of one value before a single idle call, which the checks below expect to restart the
  // layer once.
  ASSERT_EQ(params->UpdateParameterNormalizedValue(kSubModeID, 0.0, AAX_eUpdateSource_Parameter),
            AAX_SUCCESS);
  const double beforeTick = quietest(30);
  // Above half the running level means the layer has not restarted yet.
  EXPECT_GT(beforeTick, 0.5 * running) << "the layer restarted before the idle call";

  // The idle call (no editor open) takes them: the layer restarts and falls
  // silent while the shifter fills again.
  EXPECT_EQ(params->TimerWakeup(), AAX_SUCCESS);
  const double afterTick = quietest(30);
  // Below a tenth of the running level: the restart shows as a gap.
  EXPECT_LT(afterTick, 0.1 * running) << "the layer did not restart with the idle call";
  const double later = quietest(30);
  // The next 30 blocks must climb back above half the running level.
  EXPECT_GT(later, 0.5 * running) << "the layer came back";

  // Uninitialize before both Releases, as in the other tests.
  EXPECT_EQ(params->Uninitialize(), AAX_SUCCESS);
  params->Release();
  object->Release();
}
