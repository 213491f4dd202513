#pragma once

// The Ondara DSP toolkit: header-only class templates, used for float.

#include "SmoothedValue.h"
#include "AudioBufferInfo.h"
#include "AudioEffect.h"
#include "ModulationSource.h"
#include "ModulationParameter.h"
#include "StateVariableFilter.h"
#include "Oscillator.h"
#include "WaveModulator.h"
#include "Drive.h"
#include "Decimation.h"
#include "Bitcrush.h"
#include "Reverb.h"
