// The one door to the engine: invoke(name, args) resolves to the command's result or rejects with an
// Error whose message can be shown. Inside the desktop host it travels over the web channel; in an
// ordinary browser it is a POST to the loopback server.
(function () {
  'use strict';

  function inHost() {
    return typeof window.qt !== 'undefined' && window.qt && window.qt.webChannelTransport;
  }

  let hostBridge = null;
  function bridge() {
    if (!hostBridge) {
      hostBridge = new Promise(function (resolve, reject) {
        if (typeof window.QWebChannel !== 'function') {
          reject(new Error('The host bridge script is missing'));
          return;
        }
        new window.QWebChannel(window.qt.webChannelTransport, function (channel) {
          resolve(channel.objects.sorvint);
        });
      });
    }
    return hostBridge;
  }

  function parsed(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      throw new Error('The engine gave an answer that is not JSON');
    }
  }

  function answerOf(text) {
    return resultOf(parsed(text));
  }

  // A form refused field by field also says which fields: err.fields = [{field, message}, ...].
  function resultOf(answer) {
    if (answer && Object.prototype.hasOwnProperty.call(answer, 'error')) {
      const err = new Error(String(answer.error));
      if (Array.isArray(answer.fields)) err.fields = answer.fields;
      throw err;
    }
    return answer && answer.result !== undefined ? answer.result : null;
  }

  function invoke(name, args) {
    const request = JSON.stringify({ command: name, args: args || [] });
    if (inHost()) {
      return bridge().then(function (b) {
        return new Promise(function (resolve, reject) {
          b.invoke(request, function (text) {
            try {
              resolve(answerOf(text));
            } catch (e) {
              reject(e);
            }
          });
        });
      });
    }
    return new Promise(function (resolve, reject) {
      if (!waiting) {
        const together = (waiting = []);
        inTurn(function () {
          waiting = null;
          return sendTogether(together);
        });
      }
      waiting.push({ request: request, resolve: resolve, reject: reject });
    });
  }

  // The desktop host runs a page's commands one after another on one worker, in the order they were
  // started. Fetches travel over several connections and may reach the server in any order, so in
  // the browser the commands leave only when the ones before them have been answered: those started
  // meanwhile (a page's start-up reads, started at once) leave together in one request, which the
  // server runs in order, answering each.
  let waiting = null;
  let lastInLine = Promise.resolve();
  function inTurn(start) {
    const answer = lastInLine.then(start, start);
    lastInLine = answer.then(
      function () {},
      function () {},
    );
    return answer;
  }

  // One request goes as it is; several go as a list, and come back as the list of their answers.
  function sendTogether(together) {
    const one = together.length === 1;
    const requests = together.map(function (w) {
      return w.request;
    });
    return post(one ? requests[0] : '[' + requests.join(',') + ']')
      .then(function (text) {
        const answer = parsed(text);
        const answers = one ? [answer] : answer;
        if (!Array.isArray(answers) || answers.length !== together.length) {
          throw new Error('The engine gave an answer that is not JSON');
        }
        return answers;
      })
      .then(
        function (answers) {
          together.forEach(function (w, i) {
            try {
              w.resolve(resultOf(answers[i]));
            } catch (e) {
              w.reject(e);
            }
          });
        },
        function (err) {
          together.forEach(function (w) {
            w.reject(err);
          });
        },
      );
  }

  function post(body) {
    return fetch('api/invoke', {
      method: 'POST',
      credentials: 'same-origin',
      headers: { 'Content-Type': 'application/json' },
      body: body,
    }).then(
      function (response) {
        return response.text().then(function (text) {
          if (!text) throw new Error('The engine gave no answer (HTTP ' + response.status + ')');
          return text;
        });
      },
      function () {
        throw new Error('The program cannot be reached. Is it still running?');
      },
    );
  }

  window.invoke = invoke;
  // Exposes engine commands as page functions of the same name: defineCommands(['saveClass', ...]).
  window.defineCommands = function (names) {
    names.forEach(function (name) {
      window[name] = function () {
        return invoke(name, Array.prototype.slice.call(arguments));
      };
    });
  };
  window.isDesktopHost = function () {
    return !!inHost();
  };
})();
