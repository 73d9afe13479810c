// A stand-in for the shell's "ombrix" message handler: records every command
// and answers through a table the test fills.
export function installFakeShell(answers = {}) {
  const calls = [];
  window.webkit = {
    messageHandlers: {
      ombrix: {
        postMessage(message) {
          message = JSON.parse(JSON.stringify(message));
          calls.push(message);
          const answer = answers[message.cmd];
          if (answer instanceof Error) return Promise.reject(answer);
          return Promise.resolve(typeof answer === 'function' ? answer(message.args) : (answer ?? null));
        },
      },
    },
  };
  return calls;
}
