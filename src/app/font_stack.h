#pragma once
// The interface's font stacks, trimmed to the families that can make a difference on this machine.
// The web engine asks the font configuration about every family of a stack, for every size and
// weight on the page, until one is installed; each family that is not costs a lookup per style
// (measured: about a third of the page's start-up work with eight absent families). A family whose
// best match is the font the stack's generic name ends on anyway cannot change what is drawn, so
// the window leaves it out of the stack it hands the page.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::font_stack {

// The families of a custom property ("--font-sans") declared in style sheet text, unquoted, in
// order; empty when the property is not declared.
std::vector<std::string> declared(std::string_view css, std::string_view property);

// Whether a family name is one of CSS's generic families (sans-serif, monospace, system-ui…).
bool is_generic(std::string_view family);

// The stack without the named families whose match (an opaque key: which font file a family ends
// on; empty when unknown) equals the match of the generic family that ends the stack. A stack that
// does not end on a generic family is returned as it is, since nothing then says what the absent
// families fall back to.
std::vector<std::string> trim(const std::vector<std::string>& stack,
                              const std::function<std::string(std::string_view)>& match);

// A CSS value for the stack: each named family quoted.
std::string css_value(const std::vector<std::string>& stack);

}  // namespace halvex::font_stack
