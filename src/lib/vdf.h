#pragma once
// Valve's quoted key/value text (the game's and Steam's files): line classification and the
// tokenizer every reader shares. Lines, trimming and case are in lib/text.h.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::vdf {

enum class LineKind { Empty, Open, Close, Comment, Tokens };

// Classifies an already trimmed line.
LineKind classify(std::string_view trimmed);

// Splits a trimmed line into its tokens; quotes group, there are no escapes, an empty quoted
// text gives no token.
std::vector<std::string> tokenize_kv_line(std::string_view trimmed);

// Walks the blocks of a whole text: `pair(path, key, value)` for each line of two tokens, where
// `path` names the enclosing blocks, outermost first. A block is named by the one-token line
// before its "{" (empty when there is none); an unmatched "}" is ignored.
using PairVisitor =
    std::function<void(const std::vector<std::string>& path, const std::string& key, const std::string& value)>;
void walk(std::string_view text, const PairVisitor& pair);

}  // namespace halvex::vdf
