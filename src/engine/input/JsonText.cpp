/*
 * Finds line numbers by scanning the text, without parsing it into values: one method counts
 * newlines, the other follows strings and bracket depth.
 */
#include "engine/input/JsonText.h"

#include <algorithm>

namespace engine {

int JsonText::LineOf(const std::string& text, size_t offset) {
  // An offset past the end counts as the end.
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::vector<int> JsonText::ArrayElementLines(const std::string& text) {
  std::vector<int> lines;
  int line = 1;
  int depth = 0;
  bool inString = false;
  bool expectElement = false;  // at depth 1, after '[' or ','
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      if (c == '\\') {
        ++i;  // an escaped character never ends the string (and is never a newline)
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // Tested before the switch, since the element's own first character may open a bracket and
    // change the depth. Excluding ']' makes an empty array give no lines.
    if (depth == 1 && expectElement && c != ']') {
      lines.push_back(line);
      expectElement = false;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        ++depth;
        if (depth == 1) expectElement = true;
        break;
      case ']':
      case '}': --depth; break;
      case ',':
        if (depth == 1) expectElement = true;
        break;
      default: break;
    }
  }
  return lines;
}

}  // namespace engine
