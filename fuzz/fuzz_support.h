#pragma once
// What every fuzz target shares: a scratch folder of the process, a message
// box that answers every question with its safest choice without printing
// (KV_FUZZ_VERBOSE=1 prints each message),
// and the writing of a target's seed corpus.
//
// A target builds, once at start-up, the files of a small collection part
// through the engine itself (its template). Each run copies the template into
// a fresh work folder, replaces the file under test by the fuzzer's bytes and
// reads it back the way the program does. A target started with the
// environment variable KV_FUZZ_SEEDS=<folder> writes its seeds there at its
// start and goes on; given the same folder as its corpus, it fuzzes from them
// (`-runs=0` writes them and only replays them).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/clock.h"

namespace kv::fuzz {

// Called from LLVMFuzzerInitialize: makes the scratch folder, installs the
// silent box, full access and a fixed clock.
void InitializeProcess();

// The fixed clock of the process: a template may move it to learn over
// several days; runs then see the day it was left at.
TFixedClock& Clock();

// The process's scratch folder: template/ and work/ live below it.
const std::filesystem::path& ScratchFolder();
// template/<name>: one template of a target (all of template/ without name).
std::filesystem::path TemplateFolder(const std::string& name = {});
// Empties work/ and copies template/<name> into it; returns work/.
std::filesystem::path ResetWorkFolder(const std::string& name = {});

// Whole files as bytes.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const void* data, size_t size);
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  WriteBytes(path, bytes.data(), bytes.size());
}

// The file under test of a target whose reader serves several files; each
// such target links fuzz_file.cpp built with its name in KV_FUZZ_FILE, so the
// reader itself is compiled once for all of them.
extern const char* const FuzzFile;
// Set for the targets that open the collection as after an interrupted session.
extern const bool FuzzInterrupted;
// Set for the targets that repair the collection (registries, filespace, lexicon).
extern const bool FuzzRepair;
// Set for the targets whose file is one that older versions kept, which the
// opening converts into its current counterpart (removed from the work
// folder first, the collection record made older where the conversion asks
// for that).
extern const bool FuzzOlder;
// Set for the target whose file is a repetition history backup (text) that
// is imported into the collection.
extern const bool FuzzBackup;
// Set for the targets whose file is a journal or marker that a command cut
// off leaves for the next opening (the repair's undo and switch, the held
// counts of the tree): the opening follows it, and nothing outside the
// collection folder may change.
extern const bool FuzzJournal;

// The folder named by KV_FUZZ_SEEDS, empty when seeds are not asked for.
std::filesystem::path SeedFolder();
// Writes one seed file into the seed folder.
void WriteSeed(const std::string& name, const std::string& bytes);

// The seeds of a reader of settings files besides its own: a file the
// program writes (`writeSample` writes it into the folder it is given and
// returns its path) whole and cut in the middle, a value of 1 MB in one
// line, and 20,000 sections of the same name, each with the key.
void WriteSettingsSeeds(const std::function<std::filesystem::path(const std::filesystem::path& folder)>& writeSample,
                        const std::string& section, const std::string& key);

// The mutation of the readers of nested text (HTML, XML, RTF): one run in
// eight repeats an opening (one of the input's own tags, or one of openers)
// a few to tens of thousands of times at one place, so that texts nesting
// deeper than a stack holds come up within seconds; the other runs mutate
// as libFuzzer does.
// A target calls it from its LLVMFuzzerCustomMutator.
size_t MutateNesting(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                     std::initializer_list<std::string_view> openers);
// Runs work on a thread of its own with a stack of 1 MB (the main thread
// has 8): a reader that recurses once per nesting level then overflows at
// the depths an input of -max_len (64 KB) reaches. work must not throw.
void RunOnSmallStack(const std::function<void()>& work);

// Openings of each kind of text for MutateNesting.
extern const std::initializer_list<std::string_view> HtmlOpeners;
extern const std::initializer_list<std::string_view> XmlOpeners;
extern const std::initializer_list<std::string_view> RtfOpeners;

}  // namespace kv::fuzz
