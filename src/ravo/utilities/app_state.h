// All mutable state of the program, in one record created by the frame loop at start.
//
// The frame-loop thread owns every field except `IsLoading` (set by the frame loop, cleared by
// fetch tasks) and the vault's `LastEntry` (written by fetch tasks under `Vault->Mu`).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/clock.h"
#include "ravo/utilities/records.h"
#include "toolkit/click.h"

namespace ravo::utilities {

struct AppState {
  std::unique_ptr<CantorVault> Vault = std::make_unique<CantorVault>();
  std::string Language = "EN";
  toolkit::ClickState EnButton;
  toolkit::ClickState PlButton;
  toolkit::ClickState DeButton;
  std::string Currency = "EUR";
  toolkit::ClickState EurButton;
  toolkit::ClickState UsdButton;
  toolkit::ClickState GbpButton;
  toolkit::ClickState TadekButton;
  toolkit::ClickState KwadratButton;
  toolkit::ClickState SupersamButton;
  std::string SelectedCantor;                  // an office's key, or empty
  base::Clock::time_point LastInvalidation{};  // kept by design: nothing sets or reads it
  std::atomic<bool> IsLoading{false};
  base::Clock::time_point IsLoadingStart{};
  base::Clock::time_point LastFrameTime{};
  float GradientOffset = 0;  // kept by design: advanced every frame, nothing draws with it
};

// The click tracker `Field` of the state as a plain function: what the tables of the offices,
// languages and currencies hold for their buttons, so that their headers need not see the state.
template <toolkit::ClickState AppState::*Field>
toolkit::ClickState& ClickTracker(AppState& state) {
  return state.*Field;
}

}  // namespace ravo::utilities
