#pragma once

// The core library in one include.
#include <core/Colours.h>
#include <core/CoreRevision.h>
#include <core/DefaultTypeface.h>
#include <core/HostState.h>
#include <core/IPluginCore.h>
#include <core/ImageManager.h>
#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>
#include <core/ParameterFactory.h>
#include <core/PluginCore.h>
#include <core/PreferenceManager.h>
#include <core/PresetManager.h>
