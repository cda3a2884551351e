// One element of a parsed XML document: its name, attributes, text and child elements.
// Copies share the document, which lives as long as any element of it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace client {

class XElement {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("name", &XElement::name)
            .Property("value", &XElement::value)
            .Method("Attribute", &XElement::Attribute)
            .Method("Attributes", &XElement::Attributes)
            .Method("Elements", &XElement::Elements);
    }

    XElement() = default;
    XElement(std::shared_ptr<const pugi::xml_document> doc, pugi::xml_node node)
        : m_doc(std::move(doc)), m_node(node) {}

    // Parses `text`; none, with `error` set, when it is no well-formed XML document.
    static std::optional<XElement> Parse(const std::string& text, std::string* error = nullptr);

    std::string name() const { return m_node.name(); }
    // The concatenated text inside the element.
    std::string value() const { return m_node.text().get(); }
    std::optional<std::string> Attribute(const std::string& name) const;
    std::map<std::string, std::string> Attributes() const;
    // The direct child elements, in document order.
    std::vector<XElement> Elements() const;

private:
    std::shared_ptr<const pugi::xml_document> m_doc;
    pugi::xml_node m_node;
};

}  // namespace client
