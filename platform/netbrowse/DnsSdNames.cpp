/*
 * Turns resolved DNS-SD records into one neighbour per host. NeighboursOf derives a computer name
 * from each host name, converts and checks it, and merges hosts whose lowercased names match. For
 * each host it keeps the instance name of the best-ranked type, as RankOfType orders them, and
 * falls back to the computer name.
 */
#include "platform/netbrowse/DnsSdNames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/base/SystemText.h"

namespace {

constexpr const char* kWorkstationType = "_workstation._tcp";

std::string Lowered(std::string Text) {
  for (char& c : Text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return Text;
}

bool EndsWith(const std::string& Text, const std::string& Tail) {
  return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// Lower ranks describe a computer better.
int RankOfType(const std::string& Type) {
  // A type's index here is its rank; any unlisted type gets the table size, 4, so it ranks after
  // all four.
  static const char* const kByRank[] = {"_device-info._tcp", "_smb._tcp", "_afpovertcp._tcp", kWorkstationType};
  const std::string type = Lowered(Type);
  for (int rank = 0; rank < int(std::size(kByRank)); ++rank)
    if (type == kByRank[rank]) return rank;
  return int(std::size(kByRank));
}

// "hostb.local" names the computer "hostb"; a host deeper in ".local" keeps
// its whole name, which resolves as it is.
std::string ComputerNameOfHost(std::string HostName) {
  if (!HostName.empty() && HostName.back() == '.') HostName.pop_back();
  const std::string suffix = ".local";
  // A name not ending in ".local" (any case) yields an empty string, which IsUsableName rejects,
  // so that record is skipped.
  if (!EndsWith(Lowered(HostName), suffix)) return std::string();
  const std::string bare = HostName.substr(0, HostName.size() - suffix.size());
  // "hostb.local." gives "hostb"; "pc.office.local" keeps its whole name because the bare part
  // still holds a dot.
  return bare.find('.') == std::string::npos ? bare : HostName;
}

bool ConvertedName(const std::string& Utf8, std::string& Name) {
  return Utf8ToLatin1(Utf8, Name) && IsUsableName(Name);
}

}  // namespace

bool Utf8ToLatin1(const std::string& Utf8, std::string& Latin1) {
  std::string text = ProgramText(Utf8);
  // The program's text keeps what it cannot hold as pairs of C1 bytes, which
  // plain characters never use.
  if (std::any_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xE0) == 0x80; }))
    return false;
  Latin1 = std::move(text);
  return true;
}

bool IsUsableName(const std::string& Name) {
  if (Name.empty()) return false;
  return std::none_of(Name.begin(), Name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || (byte >= 0x7F && byte < 0xA0) || c == '<' || c == '>' || c == '\\';
  });
}

std::string ComputerNameOfService(const std::string& ServiceName) {
  // Only a name ending in ']' is trimmed, at the last " ["; a ']' without " [" leaves the name
  // whole.
  if (ServiceName.empty() || ServiceName.back() != ']') return ServiceName;
  const std::size_t open = ServiceName.rfind(" [");
  return open == std::string::npos ? ServiceName : ServiceName.substr(0, open);
}

std::vector<TNeighbour> NeighboursOf(const std::vector<TFoundService>& Services) {
  struct TCandidate {
    TNeighbour Neighbour;
    std::string Key;
    int CommentRank = -1;  // -1: no usable instance name yet
  };
  std::vector<TCandidate> found;
  for (const TFoundService& service : Services) {
    std::string computer;
    if (service.Address.empty() || !ConvertedName(ComputerNameOfHost(service.HostName), computer)) continue;
    const std::string key = Lowered(computer);
    auto it = std::find_if(found.begin(), found.end(), [&](const TCandidate& c) { return c.Key == key; });
    if (it == found.end()) {
      found.push_back({{computer, std::string()}, key});
      it = found.end() - 1;
    }
    const int rank = RankOfType(service.Type);
    // A strictly lower rank replaces the comment, and an equal rank keeps the first seen. A failed
    // conversion leaves the rank as it was, so a later record can still supply the comment.
    if (it->CommentRank >= 0 && it->CommentRank <= rank) continue;
    const bool workstation = Lowered(service.Type) == kWorkstationType;
    std::string comment;
    if (!ConvertedName(workstation ? ComputerNameOfService(service.Name) : service.Name, comment)) continue;
    it->Neighbour.Comment = std::move(comment);
    it->CommentRank = rank;
  }
  std::vector<TNeighbour> neighbours;
  for (TCandidate& c : found) {
    // A host that never got a usable instance name shows its computer name.
    if (c.CommentRank < 0) c.Neighbour.Comment = c.Neighbour.ComputerName;
    neighbours.push_back(std::move(c.Neighbour));
  }
  return neighbours;
}
