// Small helpers of the keyword handlers: an operand's highlighted range,
// reading an optional parameter word, and guards that undo a handler's change to the parser on every path out of
// it, the early returns of a failed operand included.
#pragma once

#include "frontend/parser.h"
#include "frontend/symbol_table.h"

namespace orvanta::zol {

// What a message highlights of an operand: all of it.
inline SourceRange spanOf(const ZOLNode& node) { return {node.begin, node.end}; }

// Consumes the next token when it is of `kind`.
inline bool acceptToken(Parser& parser, TokenKind kind) {
    if (parser.peek().kind != kind) return false;
    parser.next();
    return true;
}

// Opens a scope of the symbol table and closes it again.
class ScopeGuard {
public:
    explicit ScopeGuard(SymbolTable& symbols) : symbols_(symbols) { symbols_.openScope(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { symbols_.closeScope(); }

private:
    SymbolTable& symbols_;
};

// Puts a flag back to the value it had when the guard was made.
class FlagRestorer {
public:
    explicit FlagRestorer(bool& flag) : flag_(flag), saved_(flag) {}
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;
    ~FlagRestorer() { flag_ = saved_; }

private:
    bool& flag_;
    bool saved_;
};

}  // namespace orvanta::zol
