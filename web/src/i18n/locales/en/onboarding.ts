export default {
  claim: {
    lead: "Your documents stay on this machine.",
  },
  done: {
    action: "Start working",
  },
  skip: {
    action: "Look around first",
    note: "You can add a key any time from Settings.",
  },
};
