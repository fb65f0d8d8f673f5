#pragma once

// Where the reverb's artwork puts its wells, dots and frames in the 1204 x 790 design, and the
// geometry of the arcs drawn over the wells. The artwork generator draws from these numbers;
// the editor places its controls so that they agree, and its tests check that they do.
// Plain constants without dependencies: include it as <tools/artwork/HalcyraArtworkLayout.h>.
//
// Angles are in degrees, clockwise from 12 o'clock. Points and centres are in design pixels
// (pixel (x, y) covers x .. x + 1), boxes are (x, y, width, height).

namespace halcyra::artwork
{
    struct Point { float x, y; };
    struct Box   { int x, y, width, height; };

    constexpr int designWidth = 1204;
    constexpr int designHeight = 790;

    //==============================================================================
    // Knob strips: 91 frames stacked from the top, frame i showing the value i / 90.
    constexpr int frameCount = 91;

    // The arc sweeps 270° from 7:30 through 12 to 4:30 o'clock; the 90° at the bottom stay dark.
    constexpr float arcStartDegrees = -135.0f;
    constexpr float arcEndDegrees = 135.0f;

    // Angle of the value end of frame `frame`.
    constexpr float frameAngle (int frame)
    {
        return arcStartDegrees + (arcEndDegrees - arcStartDegrees) * (float) frame / (float) (frameCount - 1);
    }

    // From-minimum strips fill from arcStartDegrees to frameAngle(i); centre strips fill from
    // 0° (12 o'clock) to frameAngle(i): empty at frame 45, the left half at 0, the right half at 90.
    enum class Strip { dryWet, large, small, centre };

    // One knob size: its square frame and the circles of its well, all about the frame's centre.
    // The track ring lies under the arc: same radius and width, so a full arc covers it exactly.
    struct KnobSize
    {
        int frame;            // frame width = height
        float wellRadius;     // outer edge of the recessed well
        float trackRadius;    // centre line of the track ring and the arc
        float trackWidth;     // stroke width of track and arc (round caps)
        float haloWidth;      // the arc's soft halo reaches this far beyond the stroke
        float capRadius;      // the raised cap in the middle of the well
    };

    // Dry/Wet's well stays above y 344, where its caption row begins (9 px inside its frame).
    constexpr KnobSize dryWetKnob { 193, 86.0f, 74.5f, 7.0f, 3.0f, 56.0f };
    constexpr KnobSize largeKnob  { 130, 61.0f, 50.0f, 5.5f, 3.0f, 37.0f };
    constexpr KnobSize smallKnob  {  55, 26.0f, 20.0f, 4.0f, 2.0f, 13.0f };

    constexpr KnobSize knobSizeOf (Strip strip)
    {
        return strip == Strip::dryWet ? dryWetKnob : strip == Strip::large ? largeKnob : smallKnob;
    }

    // A well in the background: the knob frame centred on it shows its arc on the track ring.
    struct Well
    {
        const char* name;
        Point centre;
        KnobSize size;
    };

    constexpr Well wells[] = {
        { "Dry/Wet",    { 186.5f, 256.5f }, dryWetKnob },
        { "Decay",      {  470.0f, 222.0f }, largeKnob },
        { "Size",       {  660.0f, 222.0f }, largeKnob },
        { "Predelay",   {  851.0f, 222.0f }, largeKnob },
        { "Damping",    { 1041.0f, 222.0f }, largeKnob },
        { "FX Mode",    {  470.0f, 412.0f }, largeKnob },
        { "FX Depth",   {  660.0f, 412.0f }, largeKnob },
        { "FX Rate",    {  851.0f, 412.0f }, largeKnob },
        { "Distortion", { 1041.0f, 412.0f }, largeKnob },
        { "In",         {  164.5f, 643.5f }, smallKnob },
        { "Out",        {  242.5f, 643.5f }, smallKnob },
        { "Low EQ",     {  429.5f, 643.5f }, smallKnob },
        { "Mid EQ",     {  507.5f, 643.5f }, smallKnob },
        { "High EQ",    {  585.5f, 643.5f }, smallKnob },
        { "HP",         {  773.5f, 643.5f }, smallKnob },
        { "LP",         {  851.5f, 643.5f }, smallKnob },
        { "Width",      { 1038.5f, 643.5f }, smallKnob },
    };
    constexpr int numWells = (int) (sizeof (wells) / sizeof (wells[0]));

    // Where a frame of the well's strip goes: its top-left corner is the centre less half a frame.
    constexpr Box frameBox (const Well& well)
    {
        return { (int) (well.centre.x - (float) well.size.frame * 0.5f),
                 (int) (well.centre.y - (float) well.size.frame * 0.5f),
                 well.size.frame, well.size.frame };
    }

    // The twenty knobs on their wells (an equaliser well holds its gain and its frequency knob).
    struct Knob
    {
        const char* parameterId;
        int well;             // index into wells
        Strip strip;
    };

    constexpr Knob knobs[] = {
        { "GlobalMix",           0, Strip::dryWet },
        { "HalcyraImpulseDecay", 1, Strip::large },
        { "HalcyraSize",         2, Strip::large },
        { "HalcyraPredelay",     3, Strip::large },
        { "HalcyraDamping",      4, Strip::large },
        { "HalcyraFXMode",       5, Strip::large },
        { "HalcyraFXDepth",      6, Strip::large },
        { "HalcyraFXRate",       7, Strip::large },
        { "HalcyraDistortion",   8, Strip::large },
        { "InputGain",           9, Strip::centre },
        { "OutputGain",         10, Strip::centre },
        { "EQGain1",            11, Strip::centre },
        { "EQFrequency1",       11, Strip::small },
        { "EQGain2",            12, Strip::centre },
        { "EQFrequency2",       12, Strip::small },
        { "EQGain3",            13, Strip::centre },
        { "EQFrequency3",       13, Strip::small },
        { "HalcyraHPF",         14, Strip::small },
        { "HalcyraLPF",         15, Strip::small },
        { "WidthAmount",        16, Strip::small },
    };
    constexpr int numKnobs = (int) (sizeof (knobs) / sizeof (knobs[0]));

    //==============================================================================
    // Toggle dots: the background's neutral dot lies at the centre of each toggle's 44 x 45 box,
    // where the glow image (same size) puts its lit dot.
    constexpr int glowWidth = 44;
    constexpr int glowHeight = 45;
    constexpr Point glowCentre { 22.0f, 22.5f };
    constexpr float dotRadius = 4.5f;      // lit dot and the background's lens
    constexpr float glowReach = 13.0f;     // nothing of a glow beyond this distance from the centre

    struct Dot
    {
        const char* name;
        const char* parameterId;
        bool litWhenOn;       // the post toggle of a pair glows while its parameter is off
        Point centre;
    };

    constexpr Dot dots[] = {
        { "mix lock",    "GlobalMixLock",          true,  { 248.0f, 361.5f } },
        { "FX pre",      "HalcyraFXPreReverb",     true,  { 408.0f, 493.5f } },
        { "FX post",     "HalcyraFXPreReverb",     false, { 532.0f, 493.5f } },
        { "filter pre",  "HalcyraFilterPreReverb", true,  { 774.0f, 701.5f } },
        { "filter post", "HalcyraFilterPreReverb", false, { 851.0f, 701.5f } },
    };
    constexpr int numDots = (int) (sizeof (dots) / sizeof (dots[0]));

    constexpr Box dotBox (const Dot& dot)
    {
        return { (int) (dot.centre.x - glowCentre.x), (int) (dot.centre.y - glowCentre.y), glowWidth, glowHeight };
    }

    //==============================================================================
    // Frames and bands of the background.
    constexpr Box headerBand { 0, 0, designWidth, 80 };      // the toolbar strip, above the splash's veil
    constexpr Box modeSelectorFrame { 96, 424, 180, 30 };    // carries a small chevron at x 255-270
    constexpr Box presetListFrame { 921, 28, 235, 30 };
    constexpr Box tooltipLine { 0, 725, designWidth, 50 };

    // The small images at the places the editor gives them (their own sizes).
    constexpr Box logoBox { 25, 28, 49, 26 };
    constexpr Box bypassBox { 780, 26, 32, 33 };
    constexpr Box menuBox { 826, 28, 30, 30 };
    constexpr Box diskBox { 871, 26, 34, 34 };
    constexpr Box arrowUpBox { 1159, 29, 15, 9 };
    constexpr Box arrowDownBox { 1159, 49, 15, 9 };
    constexpr Box dividerBox { 186, 26, 3, 36 };

    //==============================================================================
    // Colours (ARGB). The three colour sets of one image differ only in colour, never in alpha.
    namespace colours
    {
        constexpr unsigned int modes[3] = { 0xFF3FCF8E,    // "Halcyra": green
                                            0xFFE5484D,    // "Hall Long": red
                                            0xFF9D6CF5 };  // "Spring 1": purple
        constexpr const char* modeNames[3] = { "green", "red", "purple" };

        // State images: normal is the editor's text grey, mouse-over a middle, pressed a light grey.
        constexpr unsigned int normal = 0xFF7F8488;
        constexpr unsigned int over = 0xFFA6AAAE;
        constexpr unsigned int pressed = 0xFFD2D5D8;

        constexpr unsigned int panel = 0xFF252627;        // where the editor writes (plates)
        constexpr unsigned int panelBase = 0xFF212223;    // between the plates, the tooltip line
        constexpr unsigned int header = 0xFF1C1D1E;       // the header band
        constexpr unsigned int well = 0xFF131415;
        constexpr unsigned int track = 0xFF35373A;        // the ring under an arc, clearly lighter than the well
    }
}
