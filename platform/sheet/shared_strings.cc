// The shared string table. Entries keep their original markup (rich text,
// phonetic runs) and are written back as they came.
#include "platform/sheet/shared_strings.h"

#include "platform/sheet/xml_node.h"

namespace platform::sheet {

namespace {

// What one byte of text becomes in XML: nullptr for itself, "" when it is
// left out.
const char* escape_of(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\r': return "&#13;";
    default:
      // Control characters other than TAB and LF are not allowed in XML.
      return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' ? "" : nullptr;
  }
}

// The <si> of a string added here.
constexpr std::string_view kItemStart = "<si><t xml:space=\"preserve\">", kItemEnd = "</t></si>";

}  // namespace

void append_xml_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (const char* e = escape_of(c)) out += e;
    else out += c;
  }
}

size_t xml_escaped_size(std::string_view text) {
  size_t n = 0;
  for (char c : text) {
    const char* e = escape_of(c);
    n += e ? std::char_traits<char>::length(e) : 1;
  }
  return n;
}

SharedStrings::SharedStrings(ZipPackage& package, std::string part) : m_package(package), m_part(std::move(part)) {
  if (m_part.empty() || !m_package.has(m_part)) return;
  XmlDocPtr doc = parse_xml(m_package.read(m_part), m_part);
  xmlNode* root = xmlDocGetRootElement(doc.get());
  // Entries are written back under a root of our own: a prefix the writer
  // used must be declared there too.
  if (root->ns && root->ns->prefix)
    m_namespace = std::string(" xmlns:") + reinterpret_cast<const char*>(root->ns->prefix) + "=\"" +
                  reinterpret_cast<const char*>(root->ns->href) + "\"";
  for (xmlNode* si : children(root, "si")) {
    // Phonetic runs (rPh) are no part of the text.
    std::string text;
    for (xmlNode* c = si->children; c; c = c->next) {
      if (is_element(c, "t")) text += text_of(c);
      if (is_element(c, "r")) text += text_of(first_child(c, "t"));
    }
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, doc.get(), si, 0, 0);
    m_items.emplace_back(reinterpret_cast<const char*>(xmlBufferContent(buf)));
    xmlBufferFree(buf);
    m_texts.push_back(std::move(text));
    m_index.emplace(m_texts.back(), m_texts.size() - 1);
  }
}

std::string SharedStrings::text(size_t index) const { return index < m_texts.size() ? m_texts[index] : std::string(); }

size_t SharedStrings::add(const std::string& utf8) {
  if (auto it = m_index.find(utf8); it != m_index.end()) return it->second;
  m_texts.push_back(utf8);
  m_index.emplace(m_texts.back(), m_texts.size() - 1);
  ++m_added;
  return m_texts.size() - 1;
}

void SharedStrings::save(const std::string& part) {
  if (!changed()) return;
  if (m_part.empty()) m_part = part;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"" + m_namespace + " count=\"" +
      std::to_string(m_texts.size()) + "\" uniqueCount=\"" + std::to_string(m_texts.size()) + "\">";
  // Reserved at its size: a large table is not copied to a larger buffer.
  size_t total = out.size();
  for (const auto& i : m_items) total += i.size();
  for (size_t n = m_items.size(); n < m_texts.size(); ++n)
    total += kItemStart.size() + xml_escaped_size(m_texts[n]) + kItemEnd.size();
  out.reserve(total + 8);
  for (const auto& i : m_items) out += i;
  for (size_t n = m_items.size(); n < m_texts.size(); ++n) {
    out += kItemStart;
    append_xml_escaped(out, m_texts[n]);
    out += kItemEnd;
  }
  out += "</sst>";
  m_package.write(m_part, std::move(out));
}

}  // namespace platform::sheet
