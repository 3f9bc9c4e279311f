export default {
  page: {
    heading: "Chat",
  },
};
