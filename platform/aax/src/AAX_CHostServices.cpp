/*
 * Keeps one host-services pointer for the whole module and sends assert failures and trace
 * messages to it, returning success without doing anything when none is set. Set swaps the pointer
 * atomically and releases the previous one, so calling it with null, as shutdown does, drops the
 * module's reference.
 */
#include "aax/AAX_CHostServices.h"

#include <atomic>

#include "aax/AAX_IACFDescription.h"

namespace {
// Written by the host's registration and start-up calls, read by asserts on
// the host's threads.
std::atomic<AAX_IACFHostServices*> gHostServices{nullptr};
} // namespace

void AAX_CHostServices::Set(IACFUnknown* inUnkHost) {
  void* found = nullptr;
  // A null host, or a host without the services interface, leaves the pointer null even if the
  // query wrote something into found.
  if (inUnkHost && ACF_FAILED(inUnkHost->QueryInterface(IID_IAAXHostServicesV1, &found)))
    found = nullptr;
  AAX_IACFHostServices* old = gHostServices.exchange(static_cast<AAX_IACFHostServices*>(found));
  if (old)
    old->Release();
}

AAX_Result AAX_CHostServices::HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote,
                                                  int32_t inFlags) {
  AAX_IACFHostServices* services = gHostServices.load();
  return services ? services->HandleAssertFailure(inFile, inLine, inNote, inFlags) : AAX_SUCCESS;
}

AAX_Result AAX_CHostServices::Trace(int32_t inPriority, const char* inMessage) {
  AAX_IACFHostServices* services = gHostServices.load();
  return services ? services->Trace(inPriority, inMessage) : AAX_SUCCESS;
}
