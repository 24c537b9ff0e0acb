#include "game/race/RaceController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/LevelCleared.h"
#include "game/flow/LevelNames.h"
#include "game/race/GhostRun.h"
#include "game/race/GhostRunner.h"
#include "game/race/RaceRecords.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(RaceController);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;
using Varnhal::ThirdPersonSystem::ThirdPersonSystem;

namespace {

// The clock of play carried over a revive's reload, so the ghost goes on where it was.
std::optional<double> s_CarriedPlayTime;

// A run longer than this is recorded no further and leaves no ghost (its time still counts).
constexpr double kLongestRecordedRun = 20.0 * 60.0;
// How far the ghost may be from where the character was between two kept moments: a centimetre,
// and a degree of its turn.
constexpr float kPathTolerance = 0.01f;
const float kTurnTolerance = std::cos(glm::radians(1.0f) / 2.0f);

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

// The parameters of the base layer's blends and mirroring: what a pose of it depends on.
void CollectParameters(const engine::AnimatorGraph::Motion& m, std::set<int>& out) {
  if (m.parameterX >= 0) out.insert(m.parameterX);
  if (m.parameterY >= 0) out.insert(m.parameterY);
  for (const auto& c : m.children) CollectParameters(c, out);
}

}  // namespace

ENGINE_REGISTER_PROCESS_RESET("the clock of play carried over a revive", [] { s_CarriedPlayTime.reset(); });

void RaceController::Describe(engine::Fields& f) {
  f("m_Character", m_Character);
  f("m_RewindController", m_RewindController);
  f("m_Ghost", m_Ghost);
  f("m_SampleInterval", m_SampleInterval);
  f.Require(m_SampleInterval > 0.0f && m_SampleInterval <= 0.05f, "m_SampleInterval",
            "must be above 0 and at most 0.05 s, the rewind timeline's rate or better");
}

void RaceController::OnCreate() {
  const int number = LevelNames::LevelNumber(scene().name());
  if (number < 1) return;
  level_ = "level_" + std::to_string(number);
  levelHash_ = RaceRecords::LevelHash(level_);

  run_ = std::make_shared<GhostRun>();
  run_->level = level_;
  run_->levelHash = levelHash_;
  if (engine::Animator* animator = m_Character ? m_Character->GetComponent<engine::Animator>() : nullptr;
      animator && animator->graph() && !animator->graph()->layers.empty()) {
    const auto& graph = *animator->graph();
    std::set<int> used;
    for (const auto& state : graph.layers[0].states) {
      run_->stateNames.push_back(state.path);
      CollectParameters(state.motion, used);
      if (state.mirrorParameter >= 0) used.insert(state.mirrorParameter);
    }
    for (int p : used) {
      if (parameterIndices_.size() == GhostSample::kMaxParameters) break;
      parameterIndices_.push_back(p);
      run_->parameterNames.push_back(graph.parameters[p].name);
    }
  }

  auto on = [this](const std::string& name, auto handler) {
    GlobalEvents::AddEvent(
        name, Bound(this, [handler](RaceController& c, engine::SceneObject*, const EventParam& p) { handler(c, p); }));
  };
  on(EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
     [](RaceController& c, const EventParam& p) { c.OnState(p.Get<EGameState>(EGameState::INITIALIZING)); });
  on(EventsRegister::EVENT_TIME_REWIND_ENDED, [](RaceController& c, const EventParam&) { c.OnRewindEnded(); });
  on(EventsRegister::DO_SETUP_FOR_REVIVE,
     [](RaceController& c, const EventParam&) { s_CarriedPlayTime = c.playTime_; });
  // Published from the game controller's start step in a reloaded level, before play starts.
  on(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION, [](RaceController& c, const EventParam&) {
    c.clean_ = false;
    if (s_CarriedPlayTime) c.playTime_ = *s_CarriedPlayTime;
    s_CarriedPlayTime.reset();
  });
}

void RaceController::OnStart() {
  if (!racing()) return;
  if (!m_RewindController) m_RewindController = scene().FindObjectOfType<TimeRewindController>();
  ghostRun_ = RaceRecords::Ghost(level_, levelHash_);
  if (m_Ghost) m_Ghost->SetRun(ghostRun_);
}

double RaceController::PlayTimeAt(double fixedTime) const {
  if (stretches_.empty()) return playTime_;
  for (size_t i = stretches_.size(); i-- > 0;) {
    const Stretch& s = stretches_[i];
    if (s.fixed > fixedTime + 1e-9) continue;
    double play = s.play + (fixedTime - s.fixed);
    // Time the clock stood still in (a pause easing down, a dialog) does not count.
    if (i + 1 < stretches_.size()) play = std::min(play, stretches_[i + 1].play);
    return std::max(s.play, play);
  }
  return stretches_.front().play;
}

void RaceController::OnState(EGameState state) {
  if (!racing() || finished_) return;
  const bool running = state == EGameState::RUNNING;
  if (running && !running_) {
    running_ = true;
    stretches_.push_back({engine::Time::fixedTime(), playTime_});
    if (!started_) {
      started_ = true;
      Sample();
    }
  } else if (!running && running_) {
    if (!(m_RewindController && m_RewindController->mIsRewinding())) playTime_ = PlayTimeAt(engine::Time::fixedTime());
    running_ = false;
  }
  if (state == EGameState::LEVEL_CLEARED && started_) Finish();
}

void RaceController::OnRewindEnded() {
  if (!racing() || !m_RewindController) return;
  // Play goes on from the moment the rewind ended on (the history is still there while this is
  // told); what the run recorded after it was undone.
  const RewindTimeline& timeline = m_RewindController->timeline();
  double cursor = m_RewindController->GetCurrentTime();
  if (!timeline.empty()) cursor = std::clamp(cursor, timeline.oldestTime(), timeline.newestTime());
  playTime_ = PlayTimeAt(cursor);
  stretches_.push_back({engine::Time::fixedTime(), playTime_});
  if (run_) run_->TruncateAfter(playTime_);
  pending_.reset();
  between_.clear();
  lastMeasured_ = run_ && !run_->samples.empty() ? run_->samples.back().time : -1.0;
}

void RaceController::Sample() {
  ThirdPersonSystem* system = m_Character.get();
  if (!system || !run_) return;
  if (playTime_ > kLongestRecordedRun) {
    run_->samples.clear();
    pending_.reset();
    between_.clear();
    return;
  }
  GhostSample s;
  s.time = playTime_;
  s.position = system->transform().position();
  s.rotation = system->transform().rotation();
  const bool finite = std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.position.z) &&
                      std::isfinite(s.rotation.x) && std::isfinite(s.rotation.y) && std::isfinite(s.rotation.z) &&
                      std::isfinite(s.rotation.w);
  if (!finite) return;
  const engine::Animator* animator = system->m_Animator ? system->m_Animator : system->GetComponent<engine::Animator>();
  if (animator && animator->graph() && !animator->graph()->layers.empty()) {
    const auto& graph = *animator->graph();
    const auto& states = graph.layers[0].states;
    auto index = [&](const engine::AnimatorStateInfo& info) {
      return info.valid ? graph.FindState(0, info.fullPath) : -1;
    };
    // A loop keeps its fraction, a state that does not loop holds at its ends.
    auto normalised = [&](int state, float t) {
      if (state < 0) return 0.0f;
      return states[state].loop ? t - std::floor(t) : engine::math::Clamp01(t);
    };
    const engine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    if (animator->IsInTransition(0)) {
      const engine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
      s.state = index(next);
      s.stateTime = normalised(s.state, next.normalizedTime);
      s.fadeFrom = index(current);
      s.fadeFromTime = normalised(s.fadeFrom, current.normalizedTime);
      s.fade = animator->GetTransitionProgress(0);
    } else {
      s.state = index(current);
      s.stateTime = normalised(s.state, current.normalizedTime);
    }
    for (size_t i = 0; i < parameterIndices_.size(); ++i) {
      const auto& p = graph.parameters[parameterIndices_[i]];
      s.parameters[i] = p.type == engine::AnimatorGraph::ParameterType::Float
                            ? animator->GetFloat(p.name)
                            : (animator->GetBool(p.name) ? 1.0f : 0.0f);
    }
  }
  Keep(s);
}

void RaceController::Keep(const GhostSample& next) {
  // Every moment is measured; one is kept when the moments since the last kept one are not where a
  // line from that one to the next would put them (a landing, a jump's start, a turn into a
  // wall), when the animation changes state, and at least every m_SampleInterval (or the rewind
  // timeline's interval, when that is shorter).
  lastMeasured_ = next.time;
  std::vector<GhostSample>& kept = run_->samples;
  // Never sparser than the rewind timeline of this level, whatever rate its designer gave it.
  double interval = m_SampleInterval;
  if (m_RewindController && m_RewindController->recordInterval > 0.0f)
    interval = std::min(interval, static_cast<double>(m_RewindController->recordInterval));
  if (kept.empty()) {
    kept.push_back(next);
    return;
  }
  if (pending_) {
    const GhostSample& from = kept.back();
    bool keep = next.time - from.time > interval + 1e-6 || next.state != from.state || next.fadeFrom != from.fadeFrom;
    const double span = next.time - from.time;
    auto off = [&](const GhostSample& m) {
      const float k = span > 0 ? static_cast<float>((m.time - from.time) / span) : 1.0f;
      const glm::vec3 line = from.position + (next.position - from.position) * k;
      return glm::length(line - m.position) > kPathTolerance ||
             std::abs(glm::dot(engine::math::Slerp(from.rotation, next.rotation, k), m.rotation)) < kTurnTolerance;
    };
    keep = keep || off(*pending_) || std::any_of(between_.begin(), between_.end(), off);
    if (keep) {
      kept.push_back(*pending_);
      between_.clear();
    } else {
      between_.push_back(*pending_);
    }
  }
  pending_ = next;
}

void RaceController::Flush() {
  if (pending_ && run_) run_->samples.push_back(*pending_);
  pending_.reset();
  between_.clear();
}

void RaceController::OnLateFrame() {
  if (!racing()) return;
  // A headless run takes a save's outcome in the frame after it was asked for, so its trace does
  // not depend on how long the disk takes; a window never waits for it.
  engine::Engine* engine = engine::Engine::Current();
  RaceRecords::Poll(!engine || engine->headless());

  if (finished_ && !result_)
    if (const LevelCleared* cleared = scene().FindObjectOfType<LevelCleared>(); cleared && cleared->shownClearTime >= 0)
      Report(cleared->shownClearTime);

  const bool rewinding = m_RewindController && m_RewindController->mIsRewinding();
  if (rewinding)
    playTime_ = PlayTimeAt(m_RewindController->GetCurrentTime());
  else if (running_ && !stretches_.empty())
    playTime_ = stretches_.back().play + (engine::Time::fixedTime() - stretches_.back().fixed);
  if (running_ && !rewinding && !finished_ && run_ && playTime_ > lastMeasured_ + 1e-9) Sample();

  if (!m_Ghost) return;
  if (ghostRun_ && started_ && RaceRecords::GhostEnabled())
    m_Ghost->ShowAt(playTime_);
  else
    m_Ghost->Hide();
}

void RaceController::Finish() {
  if (running_) playTime_ = PlayTimeAt(engine::Time::fixedTime());
  if (!(m_RewindController && m_RewindController->mIsRewinding())) Sample();
  Flush();
  finished_ = true;
  running_ = false;
  // Timed with the clear time the level-cleared screen shows, when its row comes; a scene without
  // that screen is timed at the finish.
  if (!scene().FindObjectOfType<LevelCleared>(true)) Report(Globals::gClearTime);
}

void RaceController::Report(double clearTime) {
  Result r;
  // In whole milliseconds, as the screens show it and the records keep it: a run replayed to the
  // millisecond is not a new best.
  r.time = std::round(clearTime * 1000.0) / 1000.0;
  r.clean = clean_;
  if (const LevelMedals* medals = scene().FindObjectOfType<LevelMedals>()) r.marks = medals->marks();
  if (clean_) {
    run_->clearTime = r.time;
    const RaceRecords::Outcome outcome = RaceRecords::Submit(run_);
    r.newBest = outcome.newBest;
    r.previousBest = outcome.previousBest;
    if (r.marks) r.medal = r.marks->MedalFor(r.time);
  }
  r.best = RaceRecords::Best(level_);
  result_ = r;

  std::string line = "race: " + level_ + " cleared in " + Seconds(r.time);
  if (!clean_)
    line += " after a revive; the clear is not timed";
  else if (r.newBest)
    line += r.previousBest ? ", a new best (it was " + Seconds(*r.previousBest) + ")" : ", the first best";
  else if (r.best)
    line += "; the best stays " + Seconds(*r.best);
  if (clean_ && r.marks)
    line += r.medal == EMedal::NONE ? ", no medal" : std::string(", ") + LevelMedals::Name(r.medal);
  engine::Log::Info(line);
}
