#include "bindings/LuaApiWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "bindings/Bindings.h"
#include "lua/Class.h"

namespace client {

namespace {

using lua::ClassApi;
using lua::MemberApi;
using lua::MemberKind;
using lua::detail::Signature;
using lua::detail::TypeDesc;
using lua::detail::TypeFn;

bool IsIdentifier(const std::string& s) {
    static const std::set<std::string> keywords = {
        "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
        "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    return !keywords.count(s);
}

// One line: no line breaks reach a comment or a table cell.
std::string OneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    return s;
}

std::vector<const ClassApi*> SortedClasses() {
    std::vector<const ClassApi*> classes = lua::BoundClasses();
    std::sort(classes.begin(), classes.end(),
              [](const ClassApi* a, const ClassApi* b) { return a->cls->qualified < b->cls->qualified; });
    return classes;
}

std::vector<const MemberApi*> SortedMembers(const ClassApi& c) {
    std::vector<const MemberApi*> out;
    for (const MemberApi& m : c.members) out.push_back(&m);
    std::stable_sort(out.begin(), out.end(), [](const MemberApi* a, const MemberApi* b) {
        return a->name != b->name ? a->name < b->name : int(a->kind) < int(b->kind);
    });
    return out;
}

std::vector<lua::NamespaceEnumApi> SortedNamespaceEnums() {
    std::vector<lua::NamespaceEnumApi> enums = lua::BoundNamespaceEnums();
    std::sort(enums.begin(), enums.end(),
              [](const auto& a, const auto& b) { return a.ns != b.ns ? a.ns < b.ns : a.name < b.name; });
    return enums;
}

std::string ParamType(const Signature& sig, int i, bool& optional) {
    std::string type = lua::detail::TypeText(sig.params[i]);
    optional = i >= sig.minParams;
    if (optional && type.ends_with('?')) type.pop_back();
    return type;
}

int ParamCount(const Signature& sig) {
    int n = 0;
    while (sig.params[n]) ++n;
    return n;
}

std::vector<std::string> Results(const Signature& sig) {
    std::vector<std::string> out;
    if (!sig.result) return out;
    if (sig.result->kind == TypeDesc::Tuple) {
        for (const TypeFn* t = sig.result->args; *t; ++t) out.push_back(lua::detail::TypeText(*t));
    } else {
        out.push_back(lua::detail::TypeText(sig.result));
    }
    return out;
}

// "fun(self: C, p1: T): R" of one variant.
std::string FunText(const ClassApi& c, const MemberApi& m, const Signature& sig) {
    std::string params = m.kind == MemberKind::Method ? "self: " + c.cls->qualified : "";
    for (int i = 0, n = ParamCount(sig); i < n; ++i) {
        bool optional = false;
        std::string type = ParamType(sig, i, optional);
        if (!params.empty()) params += ", ";
        params += 'p';
        params += std::to_string(i + 1);
        params += optional ? "?: " : ": ";
        params += type;
    }
    std::string out = "fun(" + params + ")";
    std::vector<std::string> results = Results(sig);
    for (size_t i = 0; i < results.size(); ++i) out += (i ? ", " : ": ") + results[i];
    return out;
}

std::string Described(const std::string& doc) {
    return doc.empty() ? "" : " # " + OneLine(doc);
}

// The table of an enumeration: `Q = { A = 0, ... }`.
void WriteEnum(std::ostream& out, const std::string& qualified, const std::vector<lua::EnumItem>& values,
               const std::string& doc) {
    if (!doc.empty()) out << "---" << OneLine(doc) << "\n";
    out << "---@enum " << qualified << "\n" << qualified << " = {\n";
    for (const lua::EnumItem& v : values) {
        std::string key = IsIdentifier(v.name) ? std::string(v.name) : "[\"" + std::string(v.name) + "\"]";
        out << "    " << key << " = " << v.value << ",\n";
    }
    out << "}\n\n";
}

// Tables of every dotted prefix of `qualified` not declared yet.
void DeclarePrefixes(std::ostream& out, const std::string& qualified, std::set<std::string>& declared) {
    for (size_t dot = qualified.find('.'); dot != std::string::npos; dot = qualified.find('.', dot + 1)) {
        std::string prefix = qualified.substr(0, dot);
        if (declared.insert(prefix).second) out << prefix << " = {}\n\n";
    }
}

const char* OperatorName(const std::string& meta) {
    if (meta == "__add") return "add";
    if (meta == "__sub") return "sub";
    if (meta == "__mul") return "mul";
    if (meta == "__div") return "div";
    if (meta == "__unm") return "unm";
    return nullptr;
}

void WriteClass(std::ostream& out, const ClassApi& c, std::set<std::string>& declared) {
    const std::string& q = c.cls->qualified;
    DeclarePrefixes(out, q, declared);
    declared.insert(q);
    std::vector<const MemberApi*> members = SortedMembers(c);
    if (!c.doc.empty()) out << "---" << OneLine(c.doc) << "\n";
    out << "---@class " << q;
    if (c.cls->parent) out << " : " << lua::detail::ClassTypeName(*c.cls->parent);
    out << "\n";
    for (const MemberApi* m : members) {
        if (m->kind == MemberKind::Constructor) {
            for (const Signature* sig : m->signatures) {
                std::string f = FunText(c, *m, *sig);
                // The class table is called: the result is an instance.
                out << "---@overload " << (sig->result ? f : f + ": " + q) << "\n";
            }
            if (m->signatures.empty()) out << "---@overload fun(...): " << q << "\n";
        } else if (m->kind == MemberKind::Meta) {
            const char* op = OperatorName(m->name);
            if (!op) continue;
            for (const Signature* sig : m->signatures) {
                std::vector<std::string> results = Results(*sig);
                std::string result = results.empty() ? "any" : results[0];
                bool optional = false;
                std::string operand = ParamCount(*sig) > 1 ? ParamType(*sig, 1, optional) : "";
                out << "---@operator " << op
                    << (operand.empty() || std::string(op) == "unm" ? "" : "(" + operand + ")") << ": "
                    << result << "\n";
            }
        }
    }
    for (const MemberApi* m : members) {
        bool field = m->kind == MemberKind::Property || m->kind == MemberKind::StaticProperty ||
                     m->kind == MemberKind::Constant ||
                     ((m->kind == MemberKind::Method || m->kind == MemberKind::Static) &&
                      (!m->luaType.empty() || !IsIdentifier(m->name)));
        if (!field) continue;
        std::string doc = m->doc;
        if ((m->kind == MemberKind::Property || m->kind == MemberKind::StaticProperty) && !m->writable)
            doc = doc.empty() ? "Read-only." : "Read-only. " + doc;
        std::string name = IsIdentifier(m->name) ? m->name : "[\"" + m->name + "\"]";
        out << "---@field " << name << " " << lua::MemberTypeText(c, *m) << Described(doc) << "\n";
    }
    out << q << " = {}\n\n";
    for (const MemberApi* m : members) {
        if (m->kind == MemberKind::Enum) {
            WriteEnum(out, q + "." + m->name, m->values, m->doc);
            continue;
        }
        if ((m->kind != MemberKind::Method && m->kind != MemberKind::Static) || !m->luaType.empty() ||
            !IsIdentifier(m->name))
            continue;
        if (!m->doc.empty()) out << "---" << OneLine(m->doc) << "\n";
        std::string params;
        if (m->signatures.empty()) {
            out << "---@param ... any\n---@return any\n";
            params = "...";
        } else {
            const Signature& first = *m->signatures[0];
            for (int i = 0, n = ParamCount(first); i < n; ++i) {
                bool optional = false;
                std::string type = ParamType(first, i, optional);
                std::string p = "p" + std::to_string(i + 1);
                out << "---@param " << p << (optional ? "? " : " ") << type << "\n";
                params += (i ? ", " : "") + p;
            }
            for (const std::string& r : Results(first)) out << "---@return " << r << "\n";
            for (size_t i = 1; i < m->signatures.size(); ++i)
                out << "---@overload " << FunText(c, *m, *m->signatures[i]) << "\n";
        }
        out << "function " << q << (m->kind == MemberKind::Method ? ":" : ".") << m->name << "(" << params
            << ") end\n\n";
    }
}

const char* KindText(MemberKind k) {
    switch (k) {
        case MemberKind::Constructor:
            return "constructor";
        case MemberKind::Method:
            return "method";
        case MemberKind::Static:
            return "static function";
        case MemberKind::Meta:
            return "metamethod";
        case MemberKind::Property:
            return "property";
        case MemberKind::StaticProperty:
            return "static property";
        case MemberKind::Constant:
            return "constant";
        case MemberKind::Enum:
            return "enumeration";
    }
    return "?";
}

// Text inside a table cell: pipes escaped, on one line.
std::string Cell(const std::string& s) {
    std::string out;
    for (char ch : OneLine(s)) {
        if (ch == '|') out += '\\';
        out += ch;
    }
    return out;
}

std::string EnumValues(const std::vector<lua::EnumItem>& values) {
    std::string out;
    for (const lua::EnumItem& v : values)
        out += (out.empty() ? "" : ", ") + std::string(v.name) + " = " + std::to_string(v.value);
    return out;
}

}  // namespace

void RecordLuaBindings() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RegisterLuaBindings(L);
    lua_close(L);
}

std::string LuaDefinitions() {
    std::ostringstream out;
    out << "---@meta\n"
           "-- The Lua API of the Vornix client, for the Lua language server.\n"
           "-- Generated from the bindings by `vornix --write-lua-api` (scripts/lua-api); do not edit.\n\n";
    std::set<std::string> declared;
    std::vector<const ClassApi*> classes = SortedClasses();
    std::set<std::string> namespaces;
    for (const ClassApi* c : classes) namespaces.insert(c->ns);
    std::vector<lua::NamespaceEnumApi> enums = SortedNamespaceEnums();
    for (const auto& e : enums) namespaces.insert(e.ns);
    for (const std::string& ns : namespaces) {
        out << ns << " = {}\n\n";
        declared.insert(ns);
    }
    for (const auto& e : enums) {
        std::string q = e.ns + "." + e.name;
        DeclarePrefixes(out, q, declared);
        declared.insert(q);
        WriteEnum(out, q, e.values, "");
    }
    for (const ClassApi* c : classes) WriteClass(out, *c, declared);
    return out.str();
}

std::string LuaReference() {
    std::ostringstream out;
    std::vector<const ClassApi*> classes = SortedClasses();
    std::vector<lua::NamespaceEnumApi> enums = SortedNamespaceEnums();
    std::set<std::string> namespaces;
    for (const ClassApi* c : classes) namespaces.insert(c->ns);
    for (const auto& e : enums) namespaces.insert(e.ns);
    for (const std::string& ns : namespaces) {
        out << "### " << ns << "\n\n";
        bool any = false;
        for (const auto& e : enums) {
            if (e.ns != ns) continue;
            if (!any) out << "| Enumeration | Values |\n|---|---|\n";
            any = true;
            out << "| `" << ns << "." << e.name << "` | " << Cell(EnumValues(e.values)) << " |\n";
        }
        if (any) out << "\n";
        for (const ClassApi* c : classes) {
            if (c->ns != ns) continue;
            out << "#### " << c->cls->qualified << "\n\n";
            std::string line;
            if (c->cls->parent) line = "Extends `" + lua::detail::ClassTypeName(*c->cls->parent) + "`.";
            if (!c->doc.empty()) line += (line.empty() ? "" : " ") + OneLine(c->doc);
            if (!line.empty()) out << line << "\n\n";
            std::vector<const MemberApi*> members = SortedMembers(*c);
            if (members.empty()) continue;
            out << "| Member | Kind | Type | Description |\n|---|---|---|---|\n";
            for (const MemberApi* m : members) {
                std::string type =
                    m->kind == MemberKind::Enum ? EnumValues(m->values) : lua::MemberTypeText(*c, *m);
                std::string doc = m->doc;
                if ((m->kind == MemberKind::Property || m->kind == MemberKind::StaticProperty) &&
                    !m->writable)
                    doc = doc.empty() ? "Read-only." : "Read-only. " + doc;
                out << "| `" << Cell(m->name) << "` | " << KindText(m->kind) << " | `" << Cell(type) << "` | "
                    << Cell(doc) << " |\n";
            }
            out << "\n";
        }
    }
    return out.str();
}

bool SpliceLuaReference(const std::string& markdown, const std::string& reference, std::string& out,
                        std::string& error) {
    const std::string begin = std::string(kLuaReferenceBegin) + "\n", end = kLuaReferenceEnd;
    size_t b = markdown.find(begin);
    size_t e = b == std::string::npos ? std::string::npos : markdown.find(end, b + begin.size());
    if (b == std::string::npos || e == std::string::npos) {
        error = "no '" + std::string(kLuaReferenceBegin) + "' line followed by '" + end + "'";
        return false;
    }
    out = markdown.substr(0, b + begin.size()) + "\n" + reference + markdown.substr(e);
    return true;
}

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!(f << text) || !f.flush()) {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

}  // namespace

bool WriteLuaApi(const std::string& dir, const std::string& docFile, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = "cannot create the folder '" + dir + "'";
        return false;
    }
    RecordLuaBindings();
    std::string reference = LuaReference();
    if (!WriteFile(fs::path(dir) / kLuaDefinitionFile, LuaDefinitions(), error) ||
        !WriteFile(fs::path(dir) / kLuaReferenceFile, reference, error))
        return false;
    if (docFile.empty()) return true;
    std::ifstream in(docFile, std::ios::binary);
    if (!in) {
        error = "cannot read '" + docFile + "'";
        return false;
    }
    std::string markdown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string spliced, why;
    if (!SpliceLuaReference(markdown, reference, spliced, why)) {
        error = "'" + docFile + "' has " + why;
        return false;
    }
    if (spliced == markdown) return true;
    return WriteFile(docFile, spliced, error);
}

}  // namespace client
