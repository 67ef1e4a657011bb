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

} // namespace

std::string renderDocument(std::string_view templateName, const nlohmann::ordered_json& view) {
    mu::mustache tmpl{std::string(templateText(templateName))};
    if (!tmpl.is_valid())
        throw std::logic_error("Template " + std::string(templateName) + ": " + tmpl.error_message());
    const mu::data data = toData(view);
    TemplateContext context(&data);
    std::string html = tmpl.render(context);
    if (!tmpl.is_valid())
        throw std::logic_error("Template " + std::string(templateName) + ": " + tmpl.error_message());
    return html;
}

} // namespace sorvint
