// Crawling: taken by itself when the free height above the character is just crawling height
// (the probe hits between m_CapsuleHeight and a quarter metre more), never on the button. The
// character gets down ("Stand to Crawl"), crawls through the "Crawl" blend by root motion,
// turning only while it moves, and stands up ("Crawl To Stand", then the ability ends) by itself
// once the standing capsule has room (nothing the player asked for keeps it down), and never
// before: its button or the ground giving way under a low roof leaves it crawling. As for the
// crouch, only what stays put is a ceiling to get down under.
#pragma once

#include <cstdint>
#include <string>

#include "game/character/ThirdPersonAbility.h"
#include "game/events/Layers.h"

namespace Varnhal::ThirdPersonSystem {

class CrawlAbility : public ThirdPersonAbility {
 public:
  // Default, ground, ledges and walls.
  static constexpr int32_t kDefaultObstacleMask = Layers::CrawlCeilings;
  // How much higher than the crawling capsule a ceiling may be and still make the character crawl.
  static constexpr float kCrawlClearance = 0.25f;

  int32_t m_ObstacleMask = kDefaultObstacleMask;  // what counts as a ceiling
  float m_CapsuleHeight = 0.5f;                   // metres, while crawling
  float m_TurnSpeed = 50.0f;                      // degrees per second at full forward amount
  bool m_AutoCrawl = true;
  std::string m_CrawlingState = "Crawl";
  std::string m_FinishCrawl = "Crawl To Stand";

  // A freshly added ability: enter state "Stand to Crawl", 0.25 s cross-fade, root motion on,
  // asked to stand up by a press of its button.
  CrawlAbility();

  // False only under a crawl-height ceiling.
  bool IsFreeAbove() const;
  // Whether the standing capsule has room here (CrouchAbility::HasRoomToStand).
  bool HasRoomToStand() const;

  bool TryEnterAbility() override { return false; }
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  void FixedUpdateAbility() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
