/*
 * Turns a registry kind into a new registry object that the caller owns, and builds the phonetic
 * twin registries once their folder is prepared. InstallRegistryFactory puts the factory into the
 * seam through which the collection reaches it, so it has to run before the first request through
 * that seam. The factory keeps no state between calls. An unknown kind or an unacceptable language
 * name throws, while a phonetic folder that cannot be prepared gives a null result.
 */
#include "registries/registry_factory.h"

#include <stdexcept>

#include "foundation/desktop_integration.h"
#include "foundation/path_texts.h"
#include "platform/paths.h"
#include "registries/data_registry.h"
#include "registries/category_registry.h"
#include "registries/font_registry.h"
#include "registries/lexicon_registry.h"
#include "registries/object_registry.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"
#include "registries/template_registry.h"
#include "registries/text_registry.h"
#include "registries/translation_registry.h"

namespace kv {

namespace {

// CreateRegistry asks this for the kinds served by TObjectRegistry, whose constructor takes the
// stem. An unlisted kind gives an empty text.
const char* FixedStem(TRegistryKind kind) {
  switch (kind) {
    case rkImage: return "image";
    case rkSound: return "sound";
    case rkVideo: return "video";
    case rkScript: return "script";
    case rkProgram: return "program";
    case rkTemplate: return "template";
    case rkOLE: return "ole";
    case rkCategory: return "category";
    case rkTasklist: return "tasklist";
    default: return "";
  }
}

}  // namespace

std::unique_ptr<IRegistry> TRegistryFactory::CreateRegistry(TRegistryKind kind, const std::string& collectionFolder,
                                                             const std::string& stem, IRegistry* lexicon) {
  switch (kind) {
    case rkText:
      // The lexicon is handed on as a plain pointer, with ownership left to the caller. An empty
      // stem becomes "text"; a given one is used as it is.
      return std::make_unique<TTextRegistry>(rkText, lexicon, stem.empty() ? "text" : stem, collectionFolder);
    case rkComment:
      // Same class as for texts, but with no lexicon even when the caller passes one.
      return std::make_unique<TTextRegistry>(rkComment, nullptr, stem.empty() ? "comment" : stem, collectionFolder);
    case rkTranslation:
      return std::make_unique<TTranslationRegistry>(stem, collectionFolder);
    case rkFont:
      return std::make_unique<TFontRegistry>(collectionFolder);
    case rkLexicon:
      return std::make_unique<TLexiconRegistry>(collectionFolder);
    case rkCategory:
      return std::make_unique<TCategoryRegistry>(collectionFolder);
    case rkTasklist:
      return std::make_unique<TTasklistRegistry>(collectionFolder);
    case rkTemplate:
      return std::make_unique<TTemplateRegistry>(collectionFolder);
    case rkProgram:
      return std::make_unique<TProgramRegistry>(collectionFolder);
    case rkImage: case rkSound: case rkVideo: case rkScript: case rkOLE:
      return std::make_unique<TObjectRegistry>(kind, FixedStem(kind), collectionFolder);
    default:
      throw std::invalid_argument("Cannot create registry of kind " + std::to_string(kind));
  }
}

std::unique_ptr<ITwinRegistries> TRegistryFactory::CreateTwinRegistries(const std::string& programFolder,
                                                                        const std::string& language) {
  // Checked before the name is handed to the folder preparation or the registries.
  if (!IsPlainFileName(language)) throw std::invalid_argument("\"" + language + "\" is not a plain file name");
  // A program at /opt/kv/app gives /opt/kv/phonetic. With no known program path the shipped folder
  // stays empty instead of becoming a bare "/phonetic".
  const std::string shipped = ProgramFilePath().empty() ? std::string()
                                                        : ExtractParentFolder(ProgramFilePath()) + "/phonetic";
  // Callers must test for null: this case is reported without an exception.
  if (PreparePhoneticFolder(programFolder, shipped, language).empty()) return nullptr;
  return std::make_unique<TTwinRegistries>(programFolder, language);
}

void InstallRegistryFactory() {
  // Static because the seam keeps only the address; a repeated call installs the same object
  // again.
  static TRegistryFactory factory;
  RegistryFactorySeam.Install(&factory);
}

}  // namespace kv
