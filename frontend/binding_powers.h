// Binding powers of the infix operators, the one table that decides how
// operators group.
//
// An infix handler parses its right operand with its precedence as the right
// binding power and binds to the operand on its left with precedence + adjust.
// With adjust 0 an operator is left-associative (`a - b - c` is `(a - b) - c`);
// with adjust 1 it is right-associative (`a : b : c` is `a : (b : c)`, and a
// chain of comparisons groups to the right). Prefix filters pass fixed right
// binding powers of their own to their operands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "frontend/tokens.h"

namespace orvanta::zol {

using BindingPower = std::uint64_t;

// Precedence levels, weakest first.
namespace precedence {
inline constexpr BindingPower Assign = 15;          // =
inline constexpr BindingPower Or = 20;              // or
inline constexpr BindingPower And = 25;             // and
inline constexpr BindingPower In = 35;              // in
inline constexpr BindingPower Comparison = 40;      // == != < <= > >=
inline constexpr BindingPower CompoundAssign = 45;  // =? += -= *= /= %= &= |=
inline constexpr BindingPower Additive = 50;        // + -
inline constexpr BindingPower Multiplicative = 55;  // * / %
inline constexpr BindingPower BitOr = 65;           // |
inline constexpr BindingPower BitAnd = 70;          // &
inline constexpr BindingPower Attack = 80;          // attacks attackedby attacked
inline constexpr BindingPower PatternMatch = 95;    // ~~
inline constexpr BindingPower Slice = 100;          // [
inline constexpr BindingPower Colon = 105;          // :
}  // namespace precedence

struct OperatorPower {
    TokenKind kind;
    BindingPower precedence;
    std::uint8_t adjust;  // 1: right-associative

    BindingPower leftBindingPower() const { return precedence + adjust; }
};

// Every infix operator of the language. An infix handler can be registered
// only for a kind listed here, and takes its binding powers from its row.
inline constexpr std::array<OperatorPower, 31> operatorPowers{{
    {TokenKind::Assign, precedence::Assign, 0},
    {TokenKind::KwOr, precedence::Or, 0},
    {TokenKind::KwAnd, precedence::And, 0},
    {TokenKind::KwIn, precedence::In, 0},
    {TokenKind::EqualEqual, precedence::Comparison, 1},
    {TokenKind::NotEqual, precedence::Comparison, 1},
    {TokenKind::LessThan, precedence::Comparison, 1},
    {TokenKind::LessEqual, precedence::Comparison, 1},
    {TokenKind::GreaterThan, precedence::Comparison, 1},
    {TokenKind::GreaterEqual, precedence::Comparison, 1},
    {TokenKind::EqualQuestion, precedence::CompoundAssign, 0},
    {TokenKind::PlusAssign, precedence::CompoundAssign, 0},
    {TokenKind::MinusAssign, precedence::CompoundAssign, 0},
    {TokenKind::StarAssign, precedence::CompoundAssign, 0},
    {TokenKind::SlashAssign, precedence::CompoundAssign, 0},
    {TokenKind::PercentAssign, precedence::CompoundAssign, 0},
    {TokenKind::BitAndAssign, precedence::CompoundAssign, 0},
    {TokenKind::BitOrAssign, precedence::CompoundAssign, 0},
    {TokenKind::Plus, precedence::Additive, 0},
    {TokenKind::Minus, precedence::Additive, 0},
    {TokenKind::Star, precedence::Multiplicative, 0},
    {TokenKind::Slash, precedence::Multiplicative, 0},
    {TokenKind::Percent, precedence::Multiplicative, 0},
    {TokenKind::BitOr, precedence::BitOr, 0},
    {TokenKind::BitAnd, precedence::BitAnd, 0},
    {TokenKind::KwAttacks, precedence::Attack, 0},
    {TokenKind::KwAttackedby, precedence::Attack, 0},
    {TokenKind::KwAttacked, precedence::Attack, 0},
    {TokenKind::TildeTilde, precedence::PatternMatch, 0},
    {TokenKind::LeftBracket, precedence::Slice, 0},
    {TokenKind::Colon, precedence::Colon, 1},
}};

// The row of an infix operator; none for any other kind.
constexpr std::optional<OperatorPower> operatorPower(TokenKind kind) {
    for (const OperatorPower& row : operatorPowers)
        if (row.kind == kind) return row;
    return std::nullopt;
}

}  // namespace orvanta::zol
