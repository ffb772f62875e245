#pragma once
// The import of XML learning material. In update mode the file comes from
// this collection: an ID names one of its elements, whose learning data is
// merged and whose texts may be replaced under the chosen policy. IDs that
// name no element, and every node in add mode, become new elements.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv {

class TDatabase;
struct TXmlNode;
struct TXmlElementRead;

enum class TTextUpdatePolicy : uint8_t {
  Cancel = 0,
  Recent = 1,       // texts whose learning data was just taken
  All = 2,
  OneByOne = 3,
  None = 4,
  Suggestions = 5,  // reported, never changed
};

struct TXmlImportCounts {
  int32_t Added = 0, LearningUpdated = 0, TextsUpdated = 0;
};

// sqrt(q (q + 2a) / 3) of the question and answer similarities.
double CombinedSimilarity(double question, double answer);

// What the policy makes of changed texts before anyone is asked.
enum class TTextUpdateDecision : uint8_t { Update, Ask, Keep };
TTextUpdateDecision DecideTextUpdate(TTextUpdatePolicy policy, double similarity, bool learningUpdated);
// Below 15 % an update is dropped, or asked about once more when the person
// decides one by one.
bool LowTextSimilarity(double similarity);

class TXmlImport {
 public:
  // parentHook: where new elements without a known parent go.
  TXmlImport(TDatabase& db, bool update, TTextUpdatePolicy policy, int32_t parentHook);
  // Reads and imports the file; errors of single nodes are reported and the
  // next node follows. False when the file could not be read.
  bool Run(const std::string& file);
  const TXmlImportCounts& Counts() const { return counts_; }

 private:
  void ImportNode(const TXmlElementRead& node);
  int32_t AddXMLElement(int32_t parent, bool item, const std::string& title, const TXmlNode* learning,
                        const std::string& answer, const std::string& question);
  bool MergeXMLLearningData(int32_t element, const TXmlNode* learning, double similarity);
  void CompareTexts(int32_t element, const std::string& oldQ, const std::string& oldA, const std::string& newQ,
                    const std::string& newA, std::string& report, double& similarity);
  void ApplyTextUpdate(int32_t element, const std::string& report, const std::string& newQ, double similarity,
                       bool learningUpdated, const std::string& newA);

  TDatabase& db_;
  bool update_;
  TTextUpdatePolicy policy_;
  int32_t hook_;
  bool stop_ = false;
  TXmlImportCounts counts_;
  void MapId(int64_t id, int32_t element);
  int32_t MappedId(int64_t id) const;
  bool Added(int64_t element) const;

  // File ID -> element added for it: IDs up to a few times the number of
  // nodes (those of a file this program wrote) in an array of four bytes
  // each, the rest in a hash map, as the IDs come from the file.
  int64_t idArrayLimit_ = 0;
  std::vector<int32_t> idArray_;
  std::unordered_map<int64_t, int32_t> idMap_;
  // The elements this run has made, a flag per element number.
  std::vector<bool> added_;
};

// The menu command: the policy question, the file and the import; the
// statistics are shown at the end. False when nothing was imported.
bool ChooseAndImportXML(TDatabase& db, int32_t hook);

}  // namespace kv
