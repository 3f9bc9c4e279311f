export default {
  list: {
    heading: "Drafts",
  },
};
