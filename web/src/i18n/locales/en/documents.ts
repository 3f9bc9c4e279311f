export default {
  list: {
    heading: "Documents",
  },
};
