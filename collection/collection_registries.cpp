/*
 * Hands out and releases the registry objects that the collection owns. A lookup turns a kind
 * number into a borrowed pointer, which the caller must not delete. The release empties every
 * slot, after which a lookup gives nullptr for each kind until the slots are filled again.
 */
#include "collection/collection_registries.h"

namespace kv {

IRegistry* TCollectionRegistries::Get(int kind) const {
  switch (kind) {
    case rkText: return TextRegistry.get();
    case rkFont: return FontRegistry.get();
    case rkLexicon: return LexiconRegistry.get();
    case rkImage: return ImageRegistry.get();
    case rkSound: return SoundRegistry.get();
    case rkVideo: return VideoRegistry.get();
    case rkScript: return ScriptRegistry.get();
    case rkProgram: return ProgramRegistry.get();
    case rkTemplate: return TemplateRegistry.get();
    case rkTranslation: return TranslationRegistry.get();
    // Words and transcriptions share one twin object, so both kinds are nullptr together when it
    // is absent.
    case rkPhoneticWord: return PhoneticRegistries ? PhoneticRegistries->Words() : nullptr;
    case rkPhoneticTranscription: return PhoneticRegistries ? PhoneticRegistries->Transcriptions() : nullptr;
    case rkComment: return CommentRegistry.get();
    case rkOLE: return OLERegistry.get();
    case rkCategory: return CategoryRegistry.get();
    case rkTasklist: return TasklistRegistry.get();
    default: return nullptr;
  }
}

// Pointers got earlier from Get dangle afterwards. An empty slot is passed over, so a second call
// does nothing.
void TCollectionRegistries::Free() {
  TranslationRegistry.reset();
  PhoneticRegistries.reset();
  for (auto* r : {&CategoryRegistry, &TasklistRegistry, &TemplateRegistry, &ProgramRegistry, &ScriptRegistry,
                  &VideoRegistry, &SoundRegistry, &ImageRegistry, &OLERegistry, &FontRegistry, &CommentRegistry,
                  &TextRegistry, &LexiconRegistry})
    r->reset();
}

}  // namespace kv
