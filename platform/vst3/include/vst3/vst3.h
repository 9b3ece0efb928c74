// Every declaration of the VST3 binary interface that this project uses.
#pragma once

#include "vst3/component.h"
#include "vst3/controller.h"
#include "vst3/factory.h"
#include "vst3/funknown.h"
#include "vst3/gui.h"
#include "vst3/host.h"
#include "vst3/processor.h"
#include "vst3/stream.h"
#include "vst3/types.h"
#include "vst3/units.h"
