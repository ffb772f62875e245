/*
 * Starts the password seam on a prompt that cancels each request.
 */
#include "shell/password_prompt.h"

namespace kv {

namespace {
TNoPasswordPrompt noPrompt;
}  // namespace

TSeam<IPasswordPrompt> PasswordPromptSeam(&noPrompt);

}  // namespace kv
