#pragma once

// The core controls in one include.
#include <core/Colours.h>
#include <core/DefaultTypeface.h>
#include <core/controls/Brivane_AltComponent.h>
#include <core/controls/Brivane_ComboBox.h>
#include <core/controls/Brivane_Label.h>
#include <core/controls/Brivane_NumberBox.h>
#include <core/controls/Brivane_ParameterAttachment.h>
#include <core/controls/Brivane_Slider.h>
#include <core/controls/Brivane_SliderComposite.h>
#include <core/controls/Brivane_TextButton.h>
#include <core/controls/Brivane_ToggleButton.h>
#include <core/controls/EditorInfo.h>
#include <core/controls/PresetManagerToolbar.h>
#include <core/controls/TooltipViewer.h>
#include <core/controls/brivane_SVGViewer.h>
