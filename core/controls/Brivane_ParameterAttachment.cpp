#include "Brivane_ParameterAttachment.h"

namespace brivane
{
void Brivane_ParameterAttachment::setParameterId (juce::String id)
{
    parameterId = id;

    auto* parameter = treeState.getParameter (id);
    if (parameter == nullptr)
    {
        attachment.reset();
        return;
    }

    attachment = std::make_unique<ParameterBinding> (*parameter, [this] (float value) { parameterChangeCallback (value); });
    attachment->sendInitialUpdate();
}

void Brivane_ParameterAttachment::parameterChangeCallback (float value)
{
    // The list walks from its end and copes with listeners leaving during the walk.
    listeners.call ([this, value] (Brivane_ParameterListener& l) { l.parameterChangeCallback (parameterId, value); });
}
}
