// The shared string table. Entries keep their original markup (rich text,
// phonetic runs) and are written back as they came.
#include "platform/sheet/shared_strings.h"

#include "platform/sheet/xml_node.h"

namespace platform::sheet {

namespace {

// The <si> of a string added here.
constexpr std::string_view kItemStart = "<si><t xml:space=\"preserve\">", kItemEnd = "</t></si>";

}  // namespace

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
    text = without_char_escapes(text);
    m_items.push_back(dump_node(doc.get(), si));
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
    total += kItemStart.size() + xml_escaped_size(with_char_escapes(m_texts[n])) + kItemEnd.size();
  out.reserve(total + 8);
  for (const auto& i : m_items) out += i;
  for (size_t n = m_items.size(); n < m_texts.size(); ++n) {
    out += kItemStart;
    append_xml_escaped(out, with_char_escapes(m_texts[n]));
    out += kItemEnd;
  }
  out += "</sst>";
  m_package.write(m_part, std::move(out));
}

}  // namespace platform::sheet
