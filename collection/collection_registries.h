#pragma once
// The registries of the open collection, one object per kind, owned by the
// collection object (TDatabase::Registries). The collection creates them at
// opening through the registry factory and frees them at closing.
#include <memory>

#include "collection/registry_services.h"

namespace kv {

struct TCollectionRegistries {
  std::unique_ptr<IRegistry> TextRegistry, CommentRegistry, FontRegistry, LexiconRegistry, OLERegistry,
      ImageRegistry, SoundRegistry, VideoRegistry, ScriptRegistry, ProgramRegistry, TemplateRegistry,
      TranslationRegistry;
  std::unique_ptr<ITwinRegistries> PhoneticRegistries;
  std::unique_ptr<IRegistry> CategoryRegistry, TasklistRegistry;

  // The registry of a kind (TRegistryKind); nullptr when there is none.
  IRegistry* Get(int kind) const;
  // Frees every registry, those that others depend on (the lexicon) last.
  void Free();
};

}  // namespace kv
