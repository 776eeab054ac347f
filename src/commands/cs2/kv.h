#pragma once
// The quoted key/value text of the game's and Steam's files: lines, their classification and the
// tokenizer every reader shares.
#include <string>
#include <string_view>
#include <vector>

namespace halvex::kv {

enum class LineKind { Empty, Open, Close, Comment, Tokens };

// Splits text into lines at line feeds, dropping a carriage return before each; a final line
// feed does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

// Leading and trailing Unicode whitespace removed.
std::string_view trim(std::string_view line);

// Classifies an already trimmed line.
LineKind classify(std::string_view trimmed);

// Splits a trimmed line into its tokens; quotes group, there are no escapes, an empty quoted
// text gives no token.
std::vector<std::string> tokenize_kv_line(std::string_view trimmed);

// Equal after mapping A-Z to a-z; other bytes must match exactly.
bool iequals(std::string_view a, std::string_view b);

}  // namespace halvex::kv
