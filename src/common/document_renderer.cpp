#include "document_renderer.h"

#include "document_templates.h"

#include <mustache.hpp>

#include <map>
#include <stdexcept>

namespace sorvint {
namespace {

namespace mu = kainjow::mustache;

std::string_view templateText(std::string_view name) {
    const DocumentTemplate* t = findDocumentTemplate(name);
    if (!t)
        throw std::logic_error("No document template named " + std::string(name));
    return t->text;
}

mu::data toData(const nlohmann::ordered_json& v) {
    switch (v.type()) {
    case nlohmann::ordered_json::value_t::object: {
        mu::data d{mu::data::type::object};
        for (auto it = v.begin(); it != v.end(); ++it)
            d.set(it.key(), toData(it.value()));
        return d;
    }
    case nlohmann::ordered_json::value_t::array: {
        mu::data d{mu::data::type::list};
        for (const auto& item : v)
            d.push_back(toData(item));
        return d;
    }
    case nlohmann::ordered_json::value_t::string:
        return mu::data{v.get<std::string>()};
    case nlohmann::ordered_json::value_t::boolean:
        return mu::data{v.get<bool>()};
    case nlohmann::ordered_json::value_t::null:
        return mu::data{false};
    default:
        return mu::data{v.dump()};
    }
}

// Partials come from the compiled-in templates, never from the view, so no record field can stand
// in for a piece of markup.
class TemplateContext : public mu::context<std::string> {
  public:
    explicit TemplateContext(const mu::data* view) : mu::context<std::string>(view) {}

    const mu::data* get_partial(const std::string& name) const override {
        auto it = partials_.find(name);
        if (it == partials_.end())
            it = partials_.emplace(name, mu::data{std::string(templateText(name))}).first;
        return &it->second;
    }

  private:
    mutable std::map<std::string, mu::data> partials_;
};

// The same escaping as the library's own, a run of plain characters at a time rather than one
// character at a time: a sheet of forty cards escapes a long field forty times.
std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        default:
            continue;
        }
        out.append(text, from, i - from);
        out += entity;
        from = i + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Collects the rendered pieces straight into the document, without a stream's copy of it all.
struct Collected {
    std::string text;
    Collected& operator<<(const std::string& piece) {
        text += piece;
        return *this;
    }
};

} // namespace

std::string renderDocument(std::string_view templateName, const nlohmann::ordered_json& view) {
    mu::mustache tmpl{std::string(templateText(templateName))};
    if (!tmpl.is_valid())
        throw std::logic_error("Template " + std::string(templateName) + ": " + tmpl.error_message());
    tmpl.set_custom_escape(escapeHtml);
    const mu::data data = toData(view);
    TemplateContext context(&data);
    Collected html;
    tmpl.render(context, html);
    if (!tmpl.is_valid())
        throw std::logic_error("Template " + std::string(templateName) + ": " + tmpl.error_message());
    return std::move(html.text);
}

} // namespace sorvint
