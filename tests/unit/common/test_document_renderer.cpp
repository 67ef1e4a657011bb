/*
 * Checks renderDocument, which fills a named document template from a JSON view, and
 * findDocumentTemplate, which looks a template up by name. Values in the view are HTML-escaped,
 * and partials are read only from the template set. An unknown template name throws
 * std::logic_error from rendering, while the lookup returns null.
 */
#include "common/document_renderer.h"
#include "common/document_templates.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvint;
using Json = nlohmann::ordered_json;

TEST(DocumentRenderer, ValuesAreEscapedText) {
    // All five characters &, <, >, " and ' become entities in the label. The width number goes
    // into the style as given.
    EXPECT_EQ(renderDocument("form_field", {{"label", "<b>Fee</b> & \"dues\" 'paid'"}, {"width", 15}}),
              "<div class=\"af-field\" style=\"flex-basis: 15%; max-width: 15%\"><div class=\"af-label\">"
              "&lt;b&gt;Fee&lt;/b&gt; &amp; &quot;dues&quot; &apos;paid&apos;</div><div "
              "class=\"af-line\"></div></div>\n");
}

TEST(DocumentRenderer, PartialsComeFromTheTemplatesNeverFromTheView) {
    // A view member named like a partial is just a value; the header still comes from its template.
    const Json view = {{"school", {{"nameUpper", "A & B"}, {"hasLogo", false}}},
                       {"documentTitle", "T"},
                       {"school_header", "<script>bad()</script>"}};
    const std::string html = renderDocument("school_header", view);
    EXPECT_NE(html.find("<div class=\"school-name\">A &amp; B</div>"), std::string::npos) << html;
    // With hasLogo false, the header shows the empty-logo placeholder and no img element.
    EXPECT_NE(html.find("school-logo-empty"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    // The view's school_header member holds a script string, so the absence of "script" shows that
    // the partial came from the template.
    EXPECT_EQ(html.find("script"), std::string::npos);
}

TEST(DocumentRenderer, UnknownTemplateIsAFaultOfTheProgram) {
    EXPECT_THROW(renderDocument("no_such_document", Json::object()), std::logic_error);
    EXPECT_EQ(findDocumentTemplate("no_such_document"), nullptr);
    // admission_form must exist as a full HTML page.
    ASSERT_NE(findDocumentTemplate("admission_form"), nullptr);
    EXPECT_TRUE(findDocumentTemplate("admission_form")->text.starts_with("<!DOCTYPE html>"));
}
