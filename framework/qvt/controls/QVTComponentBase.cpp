/*
 * Passes a scale down a tree of components and can paint a debug fill, which needs both
 * debugDrawingEnabled and the flag set by setDebugFill().
 */
#include "QVTComponentBase.h"

namespace juce
{
    QVTComponentBase::QVTComponentBase()
    {
        setWantsKeyboardFocus (true);
    }

    void QVTComponentBase::paint (Graphics& g)
    {
        if (! (debugDrawingEnabled && debugFill))
            return;

        g.fillAll (debugFillColour);
        g.setColour (Colour (0xFFFFFF00));
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
    }

    void QVTComponentBase::scaleChanged (float newScale)
    {
        for (auto* child : getChildren())
        {
            // A child of another type ends the walk on its branch, and one already at this scale
            // is skipped with everything below it.
            auto* qvtChild = dynamic_cast<QVTComponentBase*> (child);
            if (qvtChild != nullptr && qvtChild->componentScale != newScale) // a NaN always differs
            {
                qvtChild->componentScale = newScale;
                qvtChild->scaleChanged (newScale);
            }
        }
    }

    void QVTComponentBase::setDebugFill (Colour colour) noexcept
    {
        debugFill = true;
        debugFillColour = colour;
    }
}
