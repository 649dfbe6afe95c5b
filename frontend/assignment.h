// The assignment operators `=`, `=?`, `+=`, `-=`, `*=`, `/=`, `%=`, `|=`, `&=`.
#pragma once

namespace orvanta::zol {

// Registers AssignHandler for the nine operators (see handler_registry.h).
void registerAssignmentHandlers();

}  // namespace orvanta::zol
