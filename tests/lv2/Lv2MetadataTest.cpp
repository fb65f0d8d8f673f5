/*
 * Feeds three small Turtle texts, a manifest, a plug-in description and an editor description, to
 * cleanManifest, cleanDsp and cleanUi and checks what comes back. The checks compare exact
 * characters, tabs and the blank before a semicolon included, so a change in how a cleaner lays
 * out its lines fails here even where the meaning stays the same. To keep a match from coming out
 * of the wrong place, statement cuts one subject's block out of a result and objects reads one
 * predicate's list from that block. The sample texts are shared constants; a test that needs a
 * variant edits a copy.
 */
#include <gtest/gtest.h>

#include <tools/lv2/Lv2Metadata.h>

#include <regex>
#include <string>

using namespace brivane::lv2;

namespace
{
    // Small bundle files in the shape JUCE's LV2 helper writes them.
    const std::string manifest = R"(@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .

<https://x.example/p>
	a lv2:Plugin ;
	lv2:binary <libP%20Q.so> ;
	rdfs:seeAlso <dsp.ttl> .

<https://x.example/p:UI>
	a ui:X11UI ;
	lv2:binary <libP%20Q.so> ;
	rdfs:seeAlso <ui.ttl> .

<https://x.example/p:preset1>
	a pset:Preset ;
	lv2:appliesTo <https://x.example/p> ;
	rdfs:label "" ;
	state:state [ <https://x.example/p:Program> "0"^^xsd:int ; ] .

<https://x.example/p:preset2>
	a pset:Preset ;
	lv2:appliesTo <https://x.example/p> ;
	rdfs:label "Warm" ;
	state:state [ <https://x.example/p:Program> "1"^^xsd:int ; ] .

)";

    // Bypass runs from 0 to 1 with points 0 and 1, so normalised and plain values agree; Source
    // runs from 2 to 8 with points from 0 to 1, so they differ. The tab after two of the maximums
    // belongs to the sample: the expected results have a single blank there.
    const std::string dsp = R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix foaf:  <http://xmlns.com/foaf/0.1/> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .
@prefix plug:  <https://x.example/p:> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .

plug:Bypass
	a lv2:Parameter ;
	rdfs:label "Bypass" ;
	rdfs:range atom:Float ;
	lv2:default 0 ;
	lv2:minimum 0 ;
	lv2:maximum 1	 ;
	lv2:portProperty lv2:enumeration , lv2:toggled ;
	lv2:scalePoint [
		rdfs:label "Off" ;
		rdf:value 0 ;
	], [
		rdfs:label "On" ;
		rdf:value 1 ;
	] .

plug:Source
	a lv2:Parameter ;
	rdfs:label "Source" ;
	pg:group plug:paramgroup_Noise ;
	rdfs:range atom:Float ;
	lv2:default 3 ;
	lv2:minimum 2 ;
	lv2:maximum 8	 ;
	lv2:portProperty lv2:enumeration ;
	lv2:scalePoint [
		rdfs:label "A" ;
		rdf:value 0 ;
	], [
		rdfs:label "B" ;
		rdf:value 0.333333 ;
	], [
		rdfs:label "C" ;
		rdf:value 0.666667 ;
	], [
		rdfs:label "D" ;
		rdf:value 1 ;
	] .

plug:Level
	a lv2:Parameter ;
	rdfs:label "Level" ;
	pg:group plug:paramgroup_Noise ;
	rdfs:range atom:Float ;
	lv2:default 0.5 ;
	lv2:minimum 44.1 ;
	lv2:maximum 44100 .

plug:paramgroup_Noise
	a pg:Group ;
	lv2:symbol "paramgroup_Noise" ;
	lv2:name "Noise" .

plug:paramgroup_Noise_Deep
	a pg:Group ;
	pg:subGroupOf plug:paramgroup_Noise ;
	lv2:symbol "paramgroup_Noise_Deep" ;
	lv2:name "Deep" .

plug:input_group_1
	a pg:InputGroup ;
	lv2:name "Input" ;
	lv2:symbol "input_group_1" .

<https://x.example/p>
	ui:ui <https://x.example/p:UI> ;
	a lv2:Plugin ;
	doap:name "P Q" ;
	doap:maintainer [
		a foaf:Person ;
		foaf:name "Maker" ;
		foaf:homepage <https://x.example> ;
		foaf:mbox <> ;
	] ;
	doap:release [
		a doap:Version ;
		doap:revision "1.0.0" ;
	] ;
	pg:mainInput plug:input_group_1 ;
	lv2:port [
		a lv2:InputPort , lv2:AudioPort ;
		lv2:index 0 ;
		lv2:symbol "audio_in_1" ;
		lv2:name "Audio In 1" ;
		pg:group plug:input_group_1 ;
	] , [
		a lv2:InputPort , lv2:ControlPort ;
		lv2:index 1 ;
		lv2:symbol "enabled" ;
		lv2:portProperty lv2:toggled , lv2:connectionOptional ;
	] ;
	opts:supportedOption
		bufs:maxBlockLength .
)";

    const std::string ui = R"(@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .
@prefix opts: <http://lv2plug.in/ns/ext/options#> .
@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .

<https://x.example/p:UI>
	lv2:extensionData
		ui:idleInterface ,
		opts:interface ,
		ui:noUserResize ,
		ui:resize ;

	lv2:requiredFeature
		urid:map ,
		ui:parent ;

	lv2:optionalFeature
		ui:resize ,
		opts:interface ,
		opts:options ;

	opts:supportedOption
		ui:scaleFactor .
)";

    // The text of one statement: from its subject line to the next line at column 0.
    std::string statement (const std::string& text, const std::string& subject)
    {
        // The line ends on both sides make the subject fill a line. Without them
        // plug:paramgroup_Noise would also match the start of plug:paramgroup_Noise_Deep, and the
        // plug-in's address would match where it is the object of lv2:appliesTo. A subject on the
        // very first line is not found, having no line end before it.
        const auto start = text.find ("\n" + subject + "\n");
        if (start == std::string::npos)
            return {};
        // A blank line alone does not end a statement: a line end followed by another, or by a
        // tab, is passed over. That matters for the editor's text, whose lists are parted by blank
        // lines. With no further subject the rest of the text is taken.
        const std::regex nextSubject ("\n[^\t\n]");
        std::smatch match;
        const auto rest = text.substr (start + 1 + subject.size());
        return subject + (std::regex_search (rest, match, nextSubject) ? rest.substr (0, (std::size_t) match.position()) : rest);
    }

    // The objects of a predicate written one per line below it, in order.
    std::string objects (const std::string& statementText, const std::string& predicate)
    {
        const auto start = statementText.find ("\t" + predicate + "\n");
        if (start == std::string::npos)
            return {};
        std::string list;
        std::size_t pos = start + predicate.size() + 2;
        while (statementText.compare (pos, 2, "\t\t") == 0)
        {
            const auto end = statementText.find ('\n', pos);
            // Two tabs in front and a blank with its separator behind make up the 4: the line of
            // ui:resize has 13 characters, of which the 9 from position 2 on are kept.
            auto item = statementText.substr (pos + 2, end - pos - 4);
            list += (list.empty() ? "" : " ") + item;
            if (statementText[end - 1] != ',')
                break;
            pos = end + 1;
        }
        return list;
    }
}

TEST (Lv2Metadata, ParametersKeepWhatHostsReadWithoutPortProperties)
{
    const auto cleaned = cleanDsp (dsp);
    EXPECT_EQ (cleaned.find ("lv2:portProperty lv2:enumeration"), std::string::npos);
    EXPECT_EQ (cleaned.find ("pg:group plug:paramgroup"), std::string::npos);

    struct Case { const char* subject; const char* kept; const char* values; };
    // Source's points follow from minimum + point * (maximum - minimum): 2 + 0.333333 * 6 is
    // 3.999998 and 2 + 0.666667 * 6 is 6.000002, yet 4 and 6 are expected, so the six decimals of
    // the input must not show in the result.
    const Case cases[] = {
        // a switch: its two points are already plain
        { "plug:Bypass", "\trdfs:range atom:Float ;\n\tlv2:default 0 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1 ;\n", "0 1" },
        // a choice whose points JUCE wrote normalised: they take the plain values in 2..8
        { "plug:Source", "\trdfs:range atom:Float ;\n\tlv2:default 3 ;\n\tlv2:minimum 2 ;\n\tlv2:maximum 8 ;\n", "2 4 6 8" },
        // a continuous parameter has no points and keeps its range
        { "plug:Level", "\trdfs:range atom:Float ;\n\tlv2:default 0.5 ;\n\tlv2:minimum 44.1 ;\n\tlv2:maximum 44100 .\n", "" },
    };
    for (const auto& c : cases)
    {
        const auto parameter = statement (cleaned, c.subject);
        ASSERT_FALSE (parameter.empty()) << c.subject;
        EXPECT_NE (parameter.find (c.kept), std::string::npos) << parameter;

        std::string values;
        // The iterators refer to both parameter and this expression, so the two are named locals
        // that outlast the loop. Level gives no match and leaves values empty.
        const std::regex value ("rdf:value ([^ ]+) ;");
        for (std::sregex_iterator it (parameter.begin(), parameter.end(), value), end; it != end; ++it)
            values += (values.empty() ? "" : " ") + (*it)[1].str();
        EXPECT_EQ (values, c.values) << c.subject;
    }
    // The labels of the points stay with them.
    EXPECT_NE (statement (cleaned, "plug:Source").find ("rdfs:label \"B\" ;\n\t\trdf:value 4 ;"), std::string::npos);
}

TEST (Lv2Metadata, ParameterGroupsGoAndBusGroupsStay)
{
    const auto cleaned = cleanDsp (dsp);
    // One search covers the group definitions, the nested one included, and the pg:group lines of
    // Source and Level: a reference left behind would point at a group that is no longer defined.
    EXPECT_EQ (cleaned.find ("paramgroup"), std::string::npos);
    EXPECT_FALSE (statement (cleaned, "plug:input_group_1").empty());
    EXPECT_NE (cleaned.find ("\t\tpg:group plug:input_group_1 ;"), std::string::npos);
    EXPECT_NE (cleaned.find ("\tpg:mainInput plug:input_group_1 ;"), std::string::npos);
    // The ports keep their own properties.
    EXPECT_NE (cleaned.find ("\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional ;"), std::string::npos);
}

TEST (Lv2Metadata, PluginIsADoapProjectWithoutAnEmptyAddress)
{
    const auto plugin = statement (cleanDsp (dsp), "<https://x.example/p>");
    // Matching from line end to line end shows that doap:Project joined the existing list of
    // types. That line is not the statement's first, as ui:ui stands before it.
    EXPECT_NE (plugin.find ("\n\ta lv2:Plugin , doap:Project ;\n"), std::string::npos) << plugin;
    EXPECT_EQ (plugin.find ("foaf:mbox"), std::string::npos);
    EXPECT_NE (plugin.find ("\t\tfoaf:name \"Maker\" ;\n\t\tfoaf:homepage <https://x.example> ;\n\t] ;"), std::string::npos);
    EXPECT_NE (plugin.find ("doap:revision \"1.0.0\""), std::string::npos);
}

TEST (Lv2Metadata, EditorDeclaresFeaturesAndExtensionDataAsWhatTheyAre)
{
    const auto editor = statement (cleanUi (ui), "<https://x.example/p:UI>");
    EXPECT_EQ (objects (editor, "lv2:extensionData"), "ui:idleInterface opts:interface ui:resize");
    EXPECT_EQ (objects (editor, "lv2:optionalFeature"), "ui:resize ui:noUserResize opts:options");
    EXPECT_EQ (objects (editor, "lv2:requiredFeature"), "urid:map ui:parent");

    // JUCE names ui:noUserResize in place of ui:resize for an editor it thinks fixed.
    auto fixedEditor = ui;
    // The 13 characters replaced are the ui:resize line alone; the longer search text ties the
    // edit to the optional features. ui:noUserResize then stands in two lists, and the result must
    // still hold it once, with ui:resize back in front.
    fixedEditor.replace (fixedEditor.find ("\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options"), 13, "\t\tui:noUserResize ,");
    EXPECT_EQ (objects (statement (cleanUi (fixedEditor), "<https://x.example/p:UI>"), "lv2:optionalFeature"),
               "ui:resize ui:noUserResize opts:options");
}

TEST (Lv2Metadata, NamedPresetsStayWithTheirStatePropertyDefined)
{
    // The unnamed program (a plug-in without programs reports one) is no preset: choosing
    // it changed nothing.
    const auto cleaned = cleanManifest (manifest);
    EXPECT_EQ (cleaned.find ("<https://x.example/p:preset1>"), std::string::npos);
    EXPECT_EQ (cleaned.find ("rdfs:label \"\""), std::string::npos);
    EXPECT_NE (statement (cleaned, "<https://x.example/p:preset2>").find ("\trdfs:label \"Warm\" ;"), std::string::npos);
    // The state keeps the key the plug-in restores.
    EXPECT_NE (cleaned.find ("state:state [ <https://x.example/p:Program> \"1\"^^xsd:int ; ] ."), std::string::npos);

    // With position 0, rfind matches at the start or not at all, so this asks how the statement
    // begins. An absent statement comes back empty and gives npos.
    EXPECT_EQ (statement (cleaned, "<https://x.example/p:Program>").rfind ("<https://x.example/p:Program>\n\ta rdf:Property ;\n"
                                                                     "\trdfs:label \"Program\" ;\n\trdfs:range xsd:int .\n", 0),
               0u);
    // The sample manifest declares no rdf prefix, which the added rdf:Property needs. It has to
    // follow the last prefix, ahead of the first subject.
    EXPECT_NE (cleaned.find ("@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n<"),
               std::string::npos);

    // Hosts read the editor's features with the plug-in's data.
    EXPECT_NE (statement (cleaned, "<https://x.example/p>").find ("\trdfs:seeAlso <dsp.ttl> , <ui.ttl> ."), std::string::npos);
}

TEST (Lv2Metadata, CleaningTwiceChangesNothingMore)
{
    const std::pair<const std::string*, std::string (*) (const std::string&)> files[] = {
        { &manifest, cleanManifest }, { &dsp, cleanDsp }, { &ui, cleanUi }
    };
    for (const auto& [text, clean] : files)
    {
        const auto once = clean (*text);
        // A cleaner that handed its input back would pass the next check, so it must first have
        // changed something.
        EXPECT_NE (once, *text);
        // Cleaned text must be accepted and left alone: scaling Source's plain 4 once more would
        // give 2 + 4 * 6 = 26.
        EXPECT_EQ (clean (once), once);
    }
}

TEST (Lv2Metadata, TextsOfAnotherShapeAreRefused)
{
    // What the corrections rely on, taken away one at a time.
    auto untypedPlugin = dsp;
    // The counts 15, 25 and 16 in these edits are the lengths of the searched lines without their
    // line ends. If a sample changes so that a search finds nothing, replace throws
    // std::out_of_range outside the EXPECT_THROW checks, and the test fails instead of going on
    // with unedited text.
    untypedPlugin.replace (untypedPlugin.find ("\ta lv2:Plugin ;"), 15, "\ta lv2:Thing ;");
    auto manifestWithoutData = manifest;
    manifestWithoutData.replace (manifestWithoutData.find ("\trdfs:seeAlso <dsp.ttl> ."), 25, "\trdfs:seeAlso <p.ttl> .");
    auto unfinishedList = ui;
    // The comma now announces another object, but a blank line and the next predicate follow.
    unfinishedList.replace (unfinishedList.find ("\t\topts:options ;"), 16, "\t\topts:options ,");

    EXPECT_THROW (cleanDsp (untypedPlugin), MetadataError);
    // The manifest also types its subject as lv2:Plugin, so that line alone must not satisfy
    // cleanDsp.
    EXPECT_THROW (cleanDsp (manifest), MetadataError);
    EXPECT_THROW (cleanManifest (manifestWithoutData), MetadataError);
    EXPECT_THROW (cleanUi (unfinishedList), MetadataError);
    EXPECT_THROW (cleanUi (dsp), MetadataError);
}
