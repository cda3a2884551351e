#include "util/XElement.h"

namespace client {

std::optional<XElement> XElement::Parse(const std::string& text, std::string* error) {
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result r =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        if (error) *error = std::string(r.description()) + " at byte " + std::to_string(r.offset);
        return std::nullopt;
    }
    pugi::xml_node root = doc->document_element();
    if (!root) {
        if (error) *error = "no root element";
        return std::nullopt;
    }
    return XElement(std::move(doc), root);
}

std::optional<std::string> XElement::Attribute(const std::string& name) const {
    pugi::xml_attribute a = m_node.attribute(name.c_str());
    // Tells a missing attribute from one that is present but empty.
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::map<std::string, std::string> XElement::Attributes() const {
    std::map<std::string, std::string> out;
    // emplace keeps the first value if a name is repeated.
    for (pugi::xml_attribute a : m_node.attributes()) out.emplace(a.name(), a.value());
    return out;
}

std::vector<XElement> XElement::Elements() const {
    std::vector<XElement> out;
    // Text, comments and other non-element nodes are skipped.
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.emplace_back(m_doc, c);
    return out;
}

}  // namespace client
